/*
 * Checks how parseCommandLine turns program arguments into an action, a set of options or an error
 * message. Each test passes its words through one helper, which puts a program name in front and
 * builds the argument array, and then inspects the returned value. Accepted lines are compared
 * option by option, while refused ones are matched against a fragment of the message. The tests
 * share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/CommandLine.h"

namespace tilvera {
namespace {

ParsedCommandLine parse(std::vector<std::string> words) {
  // The name takes the place of argv[0]. It goes in before any pointer is taken, since inserting
  // moves the strings and would leave earlier pointers dangling.
  words.insert(words.begin(), "tilvera-render");
  // The pointers refer into `words`, which ends with this call, so the result must own its text.
  // No null pointer follows the last word: the count alone marks the end.
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, ReadsEveryOptionInBothSpellings) {
  // This seed is 2^64 - 1, the largest a 64-bit count holds; one more is among the refused cases
  // below.
  const ParsedCommandLine plain =
      parse({"--seed", "18446744073709551615", "--trees", "3", "--png", "a.png", "--trace", "t"});
  ASSERT_EQ(plain.action, ParsedCommandLine::Action::run) << plain.error;
  EXPECT_EQ(plain.options.seed, 18446744073709551615u);
  EXPECT_EQ(plain.options.trees, 3u);
  EXPECT_EQ(plain.options.pngPath, "a.png");
  EXPECT_EQ(plain.options.tracePath, "t");
  EXPECT_TRUE(plain.options.uniformsPath.empty());

  const ParsedCommandLine inlined = parse({"--uniforms=u.txt", "--trees=2", "--png=x=y.png"});
  ASSERT_EQ(inlined.action, ParsedCommandLine::Action::run) << inlined.error;
  EXPECT_EQ(inlined.options.uniformsPath, "u.txt");
  EXPECT_FALSE(inlined.options.seed.has_value());
  EXPECT_EQ(inlined.options.trees, 2u);
  EXPECT_EQ(inlined.options.pngPath, "x=y.png");  // only the first '=' separates

  // Every digit may lead a count, 0 and 9 too, and leading zeros change nothing.
  struct Case {
    std::vector<std::string> words;
    std::uint64_t seed;
    std::uint64_t trees;
  };
  // Rows without --trees expect the default of 1. "0900" must give 900, so a leading zero does not
  // switch to octal.
  const std::vector<Case> cases = {
      {{"--seed", "0"}, 0, 1},
      {{"--seed", "9"}, 9, 1},
      {{"--seed", "0009"}, 9, 1},
      {{"--seed", "18446744073709551615"}, 18446744073709551615u, 1},
      {{"--seed", "1", "--trees", "9"}, 1, 9},
      {{"--seed=90", "--trees=0900"}, 90, 900},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.words);
    const std::string label = ::testing::PrintToString(c.words);
    ASSERT_EQ(parsed.action, ParsedCommandLine::Action::run) << label << ": " << parsed.error;
    // The seed is optional, and an empty one equals no number, so this also fails when the seed
    // was not read at all.
    EXPECT_EQ(parsed.options.seed, c.seed) << label;
    EXPECT_EQ(parsed.options.trees, c.trees) << label;
  }
}

TEST(CommandLine, DefaultsToOneTreeSeededFromTheClockWithoutOutputs) {
  const ParsedCommandLine none = parse({});
  ASSERT_EQ(none.action, ParsedCommandLine::Action::run);
  EXPECT_FALSE(none.options.seed.has_value());
  EXPECT_EQ(none.options.trees, 1u);
  EXPECT_TRUE(none.options.pngPath.empty());
  EXPECT_TRUE(none.options.tracePath.empty());
}

TEST(CommandLine, HelpAndVersionWinOverEverythingBeforeThem) {
  EXPECT_EQ(parse({"--trees", "2", "--help"}).action, ParsedCommandLine::Action::help);
  EXPECT_EQ(parse({"-h"}).action, ParsedCommandLine::Action::help);
  EXPECT_EQ(parse({"--png", "a", "--version"}).action, ParsedCommandLine::Action::version);
  // Options that cannot go together are a fault of a run, not of a request for help.
  EXPECT_EQ(parse({"--seed", "1", "--uniforms", "u", "--help"}).action,
            ParsedCommandLine::Action::help);
  EXPECT_EQ(parse({"--seed", "1", "--uniforms", "u", "--version"}).action,
            ParsedCommandLine::Action::version);
}

TEST(CommandLine, RefusesBadArgumentsWithAMessageNamingTheFault) {
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  // After --png the word "--trace" is not taken as a value, but after --seed "-1" is, and is then
  // refused as a number. An empty word after --trees likewise counts as a bad number, not as a
  // missing value.
  const std::vector<Case> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"picture.png"}, "unexpected argument 'picture.png'"},
      {{"--seed"}, "--seed needs a value"},
      {{"--png", "--trace", "t"}, "--png needs a value"},
      {{"--trace="}, "--trace needs a file name"},
      {{"--seed", "-1"}, "non-negative integer"},
      {{"--seed", "+1"}, "non-negative integer"},
      {{"--seed", "1.5"}, "--seed needs a non-negative integer below 2^64, not '1.5'"},
      {{"--seed", "18446744073709551616"}, "non-negative integer"},
      {{"--seed", " 7"}, "non-negative integer"},
      {{"--trees", "0"}, "--trees needs a positive integer below 2^64, not '0'"},
      {{"--trees", "18446744073709551616"}, "positive integer below 2^64"},
      {{"--trees", "2x"}, "positive integer"},
      {{"--trees", ""}, "positive integer"},
      {{"--seed", "1", "--uniforms", "u"}, "--seed and --uniforms exclude each other"},
      // The first fault is the one named, even where the options also clash.
      {{"--seed", "1", "--uniforms", "u", "--trees", "0"}, "--trees needs a positive integer"},
      {{"--trees", "1", "--trees", "2"}, "--trees given twice"},
      {{"--version=1"}, "--version takes no value"},
      {{"--help="}, "--help takes no value"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = parse(c.words);
    EXPECT_EQ(parsed.action, ParsedCommandLine::Action::error) << c.words.front();
    // A fragment is enough, so rows can leave out the option's name or the quoted value.
    EXPECT_NE(parsed.error.find(c.message), std::string::npos)
        << "got: " << parsed.error << "\nwanted: " << c.message;
    // The message must stay on one line, whatever the fault.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace tilvera
