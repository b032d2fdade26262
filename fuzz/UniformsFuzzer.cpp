// The uniforms reader of tilvera-render on arbitrary file contents. It either
// refuses them with one line naming the file, or returns numbers in [0, 1), each
// the float nearest to its line's decimal and each read back from the text a
// trace writes for it. Every line that holds text also goes to the number rules
// alone, whatever the lines before it hold, and their verdict is held to a
// grammar and a conversion of their own: a good number is never refused, and a
// refusal gives the reason that applies.

#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "render/RenderError.h"
#include "render/UniformNumber.h"
#include "render/UniformsFile.h"

namespace tilvera::fuzz {
namespace {

constexpr std::string_view fileName = "fuzz.txt";

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The lines that hold a number, without their blanks, as the reader sees them.
std::vector<std::string> numberLines(std::string_view contents) {
  std::vector<std::string> lines;
  while (!contents.empty()) {
    const std::size_t newline = contents.find('\n');
    std::string_view line = contents.substr(0, newline);
    contents.remove_prefix(newline == std::string_view::npos ? contents.size() : newline + 1);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
  }
  return lines;
}

bool sameFloat(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void checkRefusal(const RenderError& error) {
  const std::string_view message = error.what();
  require(message.starts_with(fileName), "a refusal names the file first");
  require(message.size() > fileName.size() + 2, "a refusal says what is wrong");
  require(message.find('\n') == std::string_view::npos, "a refusal is one line");
}

void checkValues(const std::vector<float>& values, std::string_view contents) {
  require(!values.empty(), "an accepted file holds numbers");
  const std::vector<std::string> lines = numberLines(contents);
  require(lines.size() == values.size(), "one number a non-blank line");
  for (std::size_t i = 0; i < values.size(); ++i) {
    const float u = values[i];
    require(u >= 0.0f && u < 1.0f, "every number lies in [0, 1)");
    // strtof rounds correctly too, in the C locale the fuzzer runs in.
    require(sameFloat(u, std::strtof(lines[i].c_str(), nullptr)),
            "each number is the float nearest to its decimal");
    char text[32];
    std::snprintf(text, sizeof text, "%.9g\n", static_cast<double>(u));
    const std::vector<float> again = parseUniforms(text, fileName);
    require(again.size() == 1 && sameFloat(again[0], u), "a traced number reads back exactly");
  }
}

// What the C library reads whole, among texts of digits, points, exponents and
// signs, is a decimal; a sign in front is judged before this. (A pattern would
// do as well, but libFuzzer would chase the coverage of its matcher.)
bool isDecimal(const std::string& text) {
  if (text.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

bool hasNonZeroDigit(const std::string& text) {
  return text.substr(0, text.find_first_of("eE")).find_first_not_of("0.") != std::string::npos;
}

bool says(const std::string& fault, const char* reason) {
  return fault.find(reason) != std::string::npos;
}

// One line's text, as the number rules judge it.
void checkNumberRules(const std::string& text) {
  float value = -1.0f;
  const std::string fault = checkUniform(text, value);
  if (!fault.empty())
    require(fault.starts_with("'" + text + "' "), "a refusal quotes the text first");
  if (text.front() == '-' || text.front() == '+') {
    require(says(fault, " has a sign"), "a signed number is refused for its sign");
    return;
  }
  if (!isDecimal(text)) {
    require(says(fault, " is not a decimal number"), "anything but a decimal is refused as such");
    return;
  }
  // Correctly rounded in the C locale the fuzzer runs in, as from_chars is.
  const float nearest = std::strtof(text.c_str(), nullptr);
  const double wide = std::strtod(text.c_str(), nullptr);
  if (nearest == 0.0f && hasNonZeroDigit(text)) {
    require(says(fault, " is too small"), "a number that is not 0 but rounds to 0 is too small");
  } else if (nearest < 1.0f) {
    require(fault.empty(), "a decimal whose nearest float is in [0, 1) is accepted");
    require(sameFloat(value, nearest), "an accepted number is the float nearest to it");
  } else if (says(fault, " rounds to 1")) {
    // Rounding keeps order, so a decimal below 1 never reads as more than 1.
    require(nearest == 1.0f && wide <= 1.0, "only a decimal below 1 rounds to 1");
  } else {
    require(says(fault, " is not below 1"), "a number of 1 or more is refused as such");
    require(wide >= 1.0, "only a decimal of 1 or more is called not below 1");
  }
}

}  // namespace
}  // namespace tilvera::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tilvera::fuzz;
  const std::string_view contents(reinterpret_cast<const char*>(data), size);
  // The reader refuses longer lines before it looks at their number.
  for (const std::string& text : numberLines(contents))
    if (text.size() <= tilvera::uniformsLineMaxChars) checkNumberRules(text);
  std::vector<float> values;
  try {
    values = tilvera::parseUniforms(contents, fileName);
  } catch (const tilvera::RenderError& error) {
    checkRefusal(error);
    return 0;
  }
  checkValues(values, contents);
  return 0;
}
