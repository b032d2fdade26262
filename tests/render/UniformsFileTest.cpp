#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "RenderProgram.h"
#include "render/ListedRandom.h"
#include "render/RenderError.h"
#include "render/UniformsFile.h"

namespace tilvera {
namespace {

using testing::ScratchDir;

// The message of the RenderError that parsing throws, or "" when it succeeds.
std::string faultOf(const std::string& contents) {
  try {
    parseUniforms(contents, "u.txt");
  } catch (const RenderError& error) {
    return error.what();
  }
  return "";
}

TEST(UniformsFile, ReadsEachLineAsTheNearestFloat) {
  const std::string contents =
      "0\n"
      "0.5\n"
      "\n"
      "  .25\t\r\n"       // blanks around a number and a CR are ignored
      "   \n"             // so is a line of blanks
      "0.1\n"             // nearest float, not the double 0.1
      "0.99999994\n"      // the largest float below 1
      "0.99999997\n"      // just below the midpoint 1 - 2^-25: rounds down
      "5.96046448e-08\n"  // "%.9g" of 2^-24, as a trace writes it
      "1E-40\n"           // a subnormal is kept
      "0e7\n"
      "000.750\n"
      "0.05e+1\n"  // an exponent may carry a plus sign
      "5E-1\n"
      "0." +
      std::string(198, '5');  // the longest line taken, without a final newline
  const std::vector<float> values = parseUniforms(contents, "u.txt");
  const std::vector<float> expected = {0.0f,        0.5f,     0.25f,     0.1f, 0.99999994f,
                                       0.99999994f, 0x1p-24f, 1e-40f,    0.0f, 0.75f,
                                       0.5f,        0.5f,     0.5555556f};
  ASSERT_EQ(values.size(), expected.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(values[i], expected[i]) << "value " << i;
  EXPECT_LT(values[7], std::numeric_limits<float>::min());  // subnormal, but not 0
  EXPECT_GT(values[7], 0.0f);
}

TEST(UniformsFile, RefusesAnythingButAPlainDecimalInRangeNamingTheLine) {
  struct Case {
    std::string contents;
    std::string message;
  };
  const std::string megabyte(1 << 20, '5');
  const std::vector<Case> cases = {
      {"nan\n", "u.txt:1: 'nan' is not a decimal number"},
      {"inf\n", "u.txt:1: 'inf' is not a decimal number"},
      {"0.5\n1\n", "u.txt:2: '1' is not below 1"},
      {"1.0\n", "u.txt:1: '1.0' is not below 1"},
      {"1e50\n", "u.txt:1: '1e50' is not below 1"},
      // Its leading digit stands in the tens: 1, not a value just below it.
      {"10e-1\n", "u.txt:1: '10e-1' is not below 1"},
      {"0.5\n0." + std::string(199, '5') + "\n", "u.txt:2: line longer than 200 characters"},
      {"0.99999999\n", "u.txt:1: '0.99999999' rounds to 1 in single precision"},
      // Zeros after the point put the leading digit lower, as the exponent raises it.
      {"0.0099999999e2\n", "u.txt:1: '0.0099999999e2' rounds to 1 in single precision"},
      // Exponents far beyond any float still tell too small from too large,
      // among them one that no 64-bit count could hold (2^63 + 5).
      {"1e-99999999999999999999\n", "u.txt:1: '1e-99999999999999999999' is too small"},
      {"0.1e99999999999999999999\n", "u.txt:1: '0.1e99999999999999999999' is not below 1"},
      {"1e-9223372036854775813\n", "u.txt:1: '1e-9223372036854775813' is too small"},
      {"0.1e9223372036854775813\n", "u.txt:1: '0.1e9223372036854775813' is not below 1"},
      {"0.5\n\n-0.5\n", "u.txt:3: '-0.5' has a sign"},
      {"-0\n", "u.txt:1: '-0' has a sign"},
      {"+0.5\n", "u.txt:1: '+0.5' has a sign"},
      {"1e-50\n", "u.txt:1: '1e-50' is too small: it is not 0 but rounds to 0"},
      {"0.0000000000000000000000000000000000000000000000001\n", "is too small"},
      {"0x1p-3\n", "u.txt:1: '0x1p-3' is not a decimal number"},
      {"abc\n", "u.txt:1: 'abc' is not a decimal number"},
      {"0,5\n", "u.txt:1: '0,5' is not a decimal number"},
      {"0.5 0.25\n", "u.txt:1: '0.5 0.25' is not a decimal number"},
      {".\n", "is not a decimal number"},
      {"1e\n", "is not a decimal number"},
      {"0.5\n" + megabyte + "\n", "u.txt:2: line longer than 200 characters"},
      {std::string("0.5\n0.2\0\n", 9), "u.txt:2: unexpected byte 0x00"},
      {"\x89PNG\r\n", "u.txt:1: unexpected byte 0x89"},
      {"", "u.txt: holds no numbers"},
      {"\n  \n\r\n", "u.txt: holds no numbers"},
  };
  for (const Case& c : cases) {
    const std::string fault = faultOf(c.contents);
    EXPECT_NE(fault.find(c.message), std::string::npos)
        << "contents: " << c.contents.substr(0, 40) << "\ngot: " << fault
        << "\nwanted: " << c.message;
    EXPECT_EQ(fault.find('\n'), std::string::npos) << fault;
  }
}

TEST(UniformsFile, RefusesFilesThatCannotBeUniformsBeforeReadingThem) {
  const ScratchDir dir;
  struct Case {
    std::string path;
    std::string message;
  };
  const std::string huge = dir.file("huge");
  testing::writeFile(huge, "0.5\n");
  std::filesystem::resize_file(huge, uniformsFileMaxBytes + 1);  // sparse: nothing is written
  // At the limit exactly the file is read, and refused only for what it holds.
  const std::string atLimit = dir.file("at-limit");
  testing::writeFile(atLimit, "0.5\n");
  std::filesystem::resize_file(atLimit, uniformsFileMaxBytes);
  const std::vector<Case> cases = {
      {dir.file("missing"), "cannot open " + dir.file("missing") + ": No such file"},
      {dir.file(""), ": is a directory, not a uniforms file"},
      {huge, huge + ": larger than 32 MiB"},
      {atLimit, atLimit + ":2: unexpected byte 0x00"},
      // A file that fails as it is read: its error, not the refusal of an empty file.
      {"/proc/self/mem", "cannot read /proc/self/mem: Input/output error"},
  };
  for (const Case& c : cases) {
    try {
      readUniformsFile(c.path);
      ADD_FAILURE() << c.path << " was read";
    } catch (const RenderError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << "got: " << error.what() << "\nwanted: " << c.message;
    }
  }
}

// A pipe has no size to look at beforehand: it is refused as soon as more
// than the limit has come through it, however little more.
TEST(UniformsFile, AStreamJustOverTheLimitIsRefused) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const auto previous = std::signal(SIGPIPE, SIG_IGN);  // the reader stops before the writer
  std::thread writer([writeEnd = ends[1]] {
    const std::string lines(1 << 16, '\n');
    std::size_t left = uniformsFileMaxBytes + 1;
    while (left > 0) {
      const ssize_t put = ::write(writeEnd, lines.data(), std::min(left, lines.size()));
      if (put <= 0) break;
      left -= static_cast<std::size_t>(put);
    }
    ::close(writeEnd);
  });
  const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
  std::string fault;
  try {
    readUniformsFile(path);
  } catch (const RenderError& error) {
    fault = error.what();
  }
  ::close(ends[0]);
  writer.join();
  std::signal(SIGPIPE, previous);
  EXPECT_EQ(fault, path + ": larger than 32 MiB; not a uniforms file?");
}

// The numbers are handed out in their order, and asking for one more than
// there are is refused, every time it is asked.
TEST(ListedRandom, HandsOutTheNumbersInOrderThenRefusesEachFurtherDraw) {
  ListedRandom numbers({0.25f, 0.5f}, "u.txt");
  numbers.seed(7);  // a listed run ignores seeding
  EXPECT_EQ(numbers.uniform(), 0.25f);
  EXPECT_EQ(numbers.uniform(), 0.5f);
  for (int extra = 0; extra < 2; ++extra) {
    try {
      numbers.uniform();
      ADD_FAILURE() << "draw " << 3 + extra << " of two numbers was given";
    } catch (const RenderError& error) {
      EXPECT_STREQ(error.what(), "u.txt: ran out of numbers after the 2 it holds");
    }
  }
  ListedRandom none({}, "empty.txt");
  EXPECT_THROW(none.uniform(), RenderError);
}

TEST(UniformsFile, ReadsAFileAsItsContentsWouldParse) {
  const ScratchDir dir;
  const std::string path = dir.write("u.txt", "0.5\r\n\r\n0.125\r\n");
  EXPECT_EQ(readUniformsFile(path), (std::vector<float>{0.5f, 0.125f}));
}

// Standard input is read through a copy and left open: it may still be named
// (/dev/stdin) later in the run, and nothing opened meanwhile takes its number.
TEST(UniformsFile, StandardInputIsReadAndLeftOpen) {
  const ScratchDir dir;
  const std::string path = dir.write("u.txt", "0.5\n0.125\n");
  const int saved = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::dup2(file, 0), 0);
  ::close(file);
  struct stat given {};
  ASSERT_EQ(::fstat(0, &given), 0);
  EXPECT_EQ(readUniformsFile("-"), (std::vector<float>{0.5f, 0.125f}));
  struct stat after {};
  EXPECT_TRUE(::fstat(0, &after) == 0 && after.st_dev == given.st_dev &&
              after.st_ino == given.st_ino)
      << "standard input was closed";
  if (saved >= 0) {
    ::dup2(saved, 0);
    ::close(saved);
  } else {
    ::close(0);
  }
}

}  // namespace
}  // namespace tilvera
