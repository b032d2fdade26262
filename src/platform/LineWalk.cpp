#include "platform/LineWalk.h"

#include <array>
#include <cstdlib>

namespace tilvera {

namespace {

// The pieces both walks are built of.
using namespace lineWalk;

// The minor offset after i steps, floor((2 i rise + tieBias) / (2 length)), is
// computed from a fixed-point reciprocal instead of an error term: with
// m = ceil(2^40 / (2 length)) the quotient is exact for every numerator N with
// N * (m * 2 length - 2^40) < 2^40, which holds for all steps of lines shorter
// than reciprocalLimit (the bias is at most length). The running product then
// advances by one addition a pixel, which leaves no chain of dependent steps for
// the processor to wait on.
constexpr int reciprocalShift = 40;
constexpr Int reciprocalLimit = 4096;

constexpr std::uint64_t reciprocalOf(Int twoLength) {
  return ((std::uint64_t{1} << reciprocalShift) + static_cast<std::uint64_t>(twoLength) - 1) /
         static_cast<std::uint64_t>(twoLength);
}

// The reciprocals of the short lines that make up most of a tree, to spare
// them a division.
constexpr int tabledLengths = 64;
constexpr auto shortReciprocals = [] {
  std::array<std::uint64_t, tabledLengths> table{};
  for (int length = 1; length < tabledLengths; ++length) table[length] = reciprocalOf(2 * length);
  return table;
}();

std::uint64_t reciprocalOfLength(Int length) {
  return length < tabledLengths ? shortReciprocals[length] : reciprocalOf(2 * length);
}

void walkFixedPoint(Colour* pixel, Int count, std::ptrdiff_t majorStep, std::ptrdiff_t minorStep,
                    std::uint64_t numerator, std::uint64_t increment, Colour colour) {
  for (;;) {
    pixel[static_cast<std::ptrdiff_t>(numerator >> reciprocalShift) * minorStep] = colour;
    if (--count == 0) return;
    pixel += majorStep;
    numerator += increment;
  }
}

}  // namespace

// Walked from its first end, whichever major coordinate it has, with the tie
// rule of tieBias(). Selections are masks, not branches: a tree's lines point
// every way, in no order.
void walkOnImage(Image& image, Int x1, Int y1, Int x2, Int y2, Colour colour) {
  const Int width = image.width();
  const Int dx = x2 - x1, dy = y2 - y1;
  // A line of one or two pixels, as most lines of many trees are: its pixels
  // are its ends (one pixel painted twice when they coincide).
  if ((static_cast<std::uint64_t>(dx + 1) <= 2) & (static_cast<std::uint64_t>(dy + 1) <= 2)) {
    image.data()[y1 * width + x1] = colour;
    image.data()[y2 * width + x2] = colour;
    return;
  }
  const Int runX = std::abs(dx), runY = std::abs(dy);
  const Int xMajor = maskOf(runX >= runY);
  const Int stepX = (dx >> 63) | 1, stepY = negatedWhere(dy >> 63, width);
  // Of each pair, the one the mask does not choose is the other: a ^ b ^ chosen.
  const Int length = choose(xMajor, runX, runY), rise = runX ^ runY ^ length;
  const Int majorStep = choose(xMajor, stepX, stepY), minorStep = stepX ^ stepY ^ majorStep;
  const Int fromHigherEnd = static_cast<Int>(static_cast<std::uint64_t>(majorStep) >> 63);
  Colour* const start = image.data() + y1 * width + x1;
  if (length >= reciprocalLimit) {
    walkSloped(start, length + 1, majorStep, minorStep, tieBias(length, fromHigherEnd), 2 * rise,
               2 * length, colour);
    return;
  }
  const std::uint64_t m = reciprocalOfLength(length);
  walkFixedPoint(start, length + 1, majorStep, minorStep,
                 static_cast<std::uint64_t>(tieBias(length, fromHigherEnd)) * m,
                 static_cast<std::uint64_t>(2 * rise) * m, colour);
}

}  // namespace tilvera
