#include "render/UniformNumber.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <system_error>

#include "render/Quoted.h"

namespace tilvera {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits, an optional point with more digits (at least one digit in all), and an
// optional exponent. No sign: 0 <= u holds without one, and "-0" would only
// invite the question whether it is 0. Exponents are allowed because "%.9g"
// writes them for u below 1e-4, and a trace's u values must read back.
bool isPlainDecimal(std::string_view text) {
  std::size_t i = 0, digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponentStart = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i == exponentStart) return false;
  }
  return i == text.size();
}

// The power of ten of the leading non-zero digit (-3 for 0.00125, 2 for 125e0,
// 0 for 1.0); the text is a plain decimal with at least one such digit. Tells
// a value too small for a float from one too large when from_chars gives up.
long leadingPowerOfTen(std::string_view text) {
  long power = 0;
  bool seenPoint = false, seenLeading = false;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      seenPoint = true;
    } else if (!seenLeading && text[i] == '0') {
      if (seenPoint) --power;
    } else if (!seenLeading) {
      seenLeading = true;
      if (seenPoint) --power;
    } else if (!seenPoint) {
      ++power;
    }
  }
  if (i == text.size()) return power;
  ++i;
  const bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  long exponent = 0;
  for (; i < text.size(); ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000L);
  return negative ? power - exponent : power + exponent;
}

bool hasNonZeroDigitBeforeExponent(std::string_view text) {
  for (char c : text) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

}  // namespace

std::string checkUniform(std::string_view text, float& value) {
  if (text.front() == '-' || text.front() == '+')
    return quoted(text) + " has a sign; numbers are written without one, 0 <= u < 1";
  if (!isPlainDecimal(text)) return quoted(text) + " is not a decimal number";
  // from_chars rounds once, correctly, to the nearest float, whatever the
  // locale (strtod and a cast would round twice). It refuses only values whose
  // nearest float is 0 or infinite; a subnormal comes back as it is.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc::result_out_of_range && end != text.data() + text.size())
    return quoted(text) + " is not a decimal number";
  if (ec == std::errc() && value == 0.0f && !hasNonZeroDigitBeforeExponent(text)) return {};
  const bool belowOne = leadingPowerOfTen(text) < 0;
  if (ec != std::errc() || value == 0.0f) {
    if (belowOne)
      return quoted(text) + " is too small: it is not 0 but rounds to 0 in single precision";
    return quoted(text) + " is not below 1";
  }
  if (!(value < 1.0f)) {
    if (belowOne)
      return quoted(text) + " rounds to 1 in single precision; the largest value below 1 is " +
             "0.99999994";
    return quoted(text) + " is not below 1";
  }
  return {};
}

}  // namespace tilvera
