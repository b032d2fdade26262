#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Utf8.h"

namespace tilvera {
namespace {

std::u32string decode(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) out += nextCodePoint(text, at);
  return out;
}

TEST(Utf8, DecodesEveryLengthAndReplacesWhatIsMalformed) {
  struct Case {
    std::string bytes;
    std::u32string expected;
  };
  const std::vector<Case> cases = {
      {"TILVERA.", U"TILVERA."},
      {"\xC3\xB1"
       "a",
       U"\u00F1a"},
      {"\xE2\x82\xAC", U"\u20AC"},
      {"\xF0\x9F\x8C\xB3", U"\U0001F333"},
      {"\xC3", U"\uFFFD"},  // cut short
      {"\xE2\x82"
       "A",
       U"\uFFFD\uFFFD"
       "A"},  // cut short before an ASCII letter
      {"\x80"
       "b",
       U"\uFFFD"
       "b"},                          // a lone continuation byte
      {"\xC0\xAF", U"\uFFFD\uFFFD"},  // an overlong slash
      // A lead byte where a continuation byte belongs starts a character of its own.
      {"\xC3\xC3\xB1", U"\uFFFD\u00F1"},
      {"\xE2\xE2\x82\xAC", U"\uFFFD\u20AC"},
      // The longest overlong form of each length, one below its first character.
      {"\xC1\xBF", U"\uFFFD\uFFFD"},
      {"\xE0\x9F\xBF", U"\uFFFD\uFFFD\uFFFD"},
      {"\xF0\x8F\xBF\xBF", std::u32string(4, U'\uFFFD')},
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xF8\x88\x80\x80\x80", std::u32string(5, U'\uFFFD')},
      // A five-byte lead is no four-byte one, whatever follows it.
      {"\xF8\x90\x80\x80", std::u32string(4, U'\uFFFD')},
      // The first and last characters of each length, and the first values
      // past them, the surrogates and Unicode's end.
      {"\xC2\x80", U"\u0080"},
      {"\xDF\xBF", U"\u07FF"},
      {"\xE0\xA0\x80", U"\u0800"},
      {"\xED\x9F\xBF", U"\uD7FF"},
      {"\xED\xBF\xBF", U"\uFFFD\uFFFD\uFFFD"},  // the last surrogate
      {"\xEE\x80\x80", U"\uE000"},
      {"\xF0\x90\x80\x80", U"\U00010000"},
      {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"\xF4\x90\x80\x80", std::u32string(4, U'\uFFFD')},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.expected) << c.bytes;
}

}  // namespace
}  // namespace tilvera
