#pragma once

#include <cstddef>
#include <cstdint>

#include "Colour.h"
#include "Image.h"

namespace tilvera {

// Paints the Bresenham line between two pixels that both lie on the image,
// both included: every pixel between them does too, so it needs no clipping.
// It paints the pixels the clipped walk in PixelLine.cpp paints for the same
// ends, whichever end comes first.
void walkOnImage(Image& image, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                 Colour colour);

// The pieces the walk on the image shares with the clipped walk. Inline: they
// sit inside the raster's innermost loops, on both sides of the file boundary.
namespace lineWalk {

using Int = std::int64_t;

// All ones when the condition holds, else zero; with choose(), a selection the
// compiler cannot turn back into a branch.
inline Int maskOf(bool condition) {
  return -static_cast<Int>(condition);
}
inline Int choose(Int mask, Int ifSet, Int ifClear) {
  return (ifSet & mask) | (ifClear & ~mask);
}
inline Int negatedWhere(Int mask, Int value) {
  return (value ^ mask) - mask;
}

// The tie rule of both walks. A walk of `length` steps along the major axis
// (length > 0) and `rise` along the minor axis takes, after i steps, the pixel
// floor((2 i rise + tieBias(...)) / (2 length)) off its start along the minor
// axis: the exact line rounded to the nearest pixel. Where the line passes
// half-way between two pixels, the one on the side of the end with the higher
// major coordinate is taken, so that a line paints the same pixels whichever
// end it is walked from: walked from the lower end a tie moves on, from the
// higher end (fromHigherEnd 1, else 0) it is held back.
inline Int tieBias(Int length, Int fromHigherEnd) {
  return length - fromHigherEnd;
}

// The error stays in [0, 2 length): past it, the minor coordinate moves on.
inline void walkSloped(Colour* pixel, Int count, std::ptrdiff_t majorStep, std::ptrdiff_t minorStep,
                       Int error, Int twoRise, Int twoLength, Colour colour) {
  for (;;) {
    *pixel = colour;
    if (--count == 0) return;
    pixel += majorStep;
    error += twoRise;
    // Masks, not a branch: a line's steps follow no pattern a predictor could learn.
    const Int crossed = -static_cast<Int>(error >= twoLength);
    error -= twoLength & crossed;
    pixel += minorStep & crossed;
  }
}

}  // namespace lineWalk

}  // namespace tilvera
