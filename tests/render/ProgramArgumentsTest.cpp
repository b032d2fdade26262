// tilvera-render run as a program: arguments and uniforms it refuses, each with
// exit status 2, one "tilvera-render: " line naming the fault, and no output file.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ProgramFaults.h"
#include "RenderProgram.h"

namespace tilvera::testing {
namespace {

// The line is 1,048,576 digits before its newline. All of them are bytes a number may hold, so the
// case that uses it meets the length limit and not the unexpected-byte refusal.
const std::string megabyteLine = std::string(1 << 20, '7') + "\n";

TEST(ProgramFaults, HelpAndVersionSucceedOnStandardOutput) {
  const ProgramRun help = runProgram({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: tilvera-render [--seed N | --uniforms FILE]"));
  // Every option the program takes is explained, with its value where it has one.
  for (const char* option : {"--seed N", "--uniforms FILE", "--trees K", "--png FILE",
                             "--trace FILE", "-h, --help", "--version"})
    EXPECT_NE(help.out.find(std::string("\n  ") + option + "  "), std::string::npos) << option;
  EXPECT_EQ(help.err, "");

  const ProgramRun version = runProgram({"--version"});
  EXPECT_EQ(version.status, 0);
  // regex_match must cover the whole output, so an extra line or a missing newline fails here,
  // while a new version number does not.
  EXPECT_TRUE(
      std::regex_match(version.out, std::regex("tilvera-render [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version.out;
}

TEST(ProgramFaults, HelpAndVersionThatCannotBeWrittenFailSilently) {
  for (const char* option : {"--help", "--version"}) {
    const ScratchDir streams;
    // Linux lets /dev/full be opened but fails every write to it with ENOSPC, so the program can
    // only notice the fault by checking that its text really went out.
    const int waitStatus = waitForProgram(startProgram({option}, "/dev/full", streams.file("err")));
    // WEXITSTATUS means something only after WIFEXITED, so a run ended by a signal fails here too.
    EXPECT_TRUE(WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 2) << option;
    EXPECT_EQ(readFile(streams.file("err")), "") << option;
  }
}

TEST(ProgramFaults, BadArgumentsAreRefusedWithAHintAndNoOutput) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--seed", "x"}, "--seed needs a non-negative integer"},
      {{"--trees", "0"}, "--trees needs a positive integer"},
      {{"--seed", "1", "--uniforms", "u.txt"}, "--seed and --uniforms exclude each other"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--trees"}, "--trees needs a value"},
  };
  for (const auto& [words, message] : cases) {
    const ScratchDir dir;
    std::vector<std::string> arguments = {"--png", dir.file("out.png"), "--trace",
                                          dir.file("out.trace")};
    // The words under test go last, so that the bare --trees has nothing after it to take as its
    // value.
    arguments.insert(arguments.end(), words.begin(), words.end());
    const ProgramRun run = runProgram(arguments);
    expectRefused(run, message);
    EXPECT_EQ(linesOf(run.err).back(), "Try 'tilvera-render --help' for more information.");
    // Both output names are good ones, so a file found here would mean that an output was left
    // behind despite the refusal.
    EXPECT_TRUE(dir.entries().empty()) << message;
  }
}

TEST(ProgramFaults, BadUniformsFilesAreRefusedNamingFileAndLine) {
  struct Case {
    std::string contents;
    std::string message;  // after the file name
  };
  // Some values are faulty only in single precision: floats just below 1 lie about 6e-8 apart, so
  // 0.99999999, only 1e-8 away, rounds to 1, and 1e-50 is under the smallest float, about 1.4e-45.
  // The binary case passes its length, 8, because the string would otherwise end at the first zero
  // byte, and spells E as \x45 because a plain E would be read as part of the \x7f escape.
  const std::vector<Case> cases = {
      {"0.5\nnan\n", ":2: 'nan' is not a decimal number"},
      {"1\n", ":1: '1' is not below 1"},
      {"0.99999999\n", ":1: '0.99999999' rounds to 1"},
      {"0.5\n-0.5\n", ":2: '-0.5' has a sign"},
      {"-0\n", ":1: '-0' has a sign"},
      {"1e-50\n", ":1: '1e-50' is too small"},
      {"0x1p-3\n", ":1: '0x1p-3' is not a decimal number"},
      {"abc\n", ":1: 'abc' is not a decimal number"},
      {"0.5\n0.5\n" + megabyteLine, ":3: line longer than 200 characters"},
      {std::string("\x7f\x45LF\x02\x01\0\0", 8), ":1: unexpected byte 0x7F"},
      {"", ": holds no numbers"},
  };
  for (const Case& c : cases) {
    const ScratchDir dir;
    const std::string uniforms = dir.write("u.txt", c.contents);
    const ProgramRun run = runProgram(
        {"--uniforms", uniforms, "--png", dir.file("out.png"), "--trace", dir.file("out.trace")});
    expectRefused(run, uniforms + c.message);
    EXPECT_EQ(dir.entries(), std::set<std::string>{"u.txt"}) << c.message;
  }
}

TEST(ProgramFaults, UniformsThatAreNoFileAtAllAreRefused) {
  const ScratchDir dir;
  const std::string huge = dir.write("huge.txt", "0.5\n");
  ::truncate(huge.c_str(), 40 << 20);  // sparse: nothing is written
  // The huge file is 40 MiB by its size, over the 32 MiB bound. Its message is about size,
  // although the zero bytes after its first line are no numbers either.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {dir.file("missing.txt"), "cannot open " + dir.file("missing.txt") + ": No such file"},
      {dir.file("."), ": is a directory, not a uniforms file"},
      {huge, huge + ": larger than 32 MiB"},
      // A device without a size: read up to the bound, not on for ever.
      {"/dev/zero", "/dev/zero: larger than 32 MiB"},
  };
  for (const auto& [path, message] : cases) {
    expectRefused(runProgram({"--uniforms", path, "--png", dir.file("out.png")}), message);
    // The folder is shared by all cases, so an out.png left by one would also fail those after it.
    EXPECT_EQ(dir.entries(), std::set<std::string>{"huge.txt"});
  }
}

TEST(ProgramFaults, RunningOutOfUniformsNamesHowManyWereUsedAndLeavesTargetsAsTheyWere) {
  const ScratchDir dir;
  // A tree draws five parameters and, at its first level, three colour values
  // and two per branch: seven numbers cannot finish it.
  const std::string uniforms = dir.write("u.txt", "0.5\n0.5\n0.5\n0\n0.5\n0.5\n0.5\n");
  // One target exists and the other does not, so the run must neither touch the old picture nor
  // create a trace.
  const std::string png = dir.write("out.png", "old picture");
  const ProgramRun run =
      runProgram({"--uniforms", uniforms, "--png", png, "--trace", dir.file("out.trace")});
  // Five parameters leave two of the seven numbers, one short of the three colour values, so the
  // run ends within tree 1.
  expectRefused(run, uniforms + ": ran out of numbers after the 7 it holds; tree 1 needed more");
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"u.txt", "out.png"}));
  EXPECT_TRUE(readFile(png) == "old picture");
}

}  // namespace
}  // namespace tilvera::testing
