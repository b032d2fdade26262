// tilvera-render run as a program: which output names it writes, follows or
// refuses, and what a run leaves in the folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ProgramFaults.h"
#include "RenderProgram.h"

namespace tilvera::testing {
namespace {

std::string unwritableDirectory(const ScratchDir& dir) {
  if (::geteuid() != 0) {
    const std::string locked = dir.file("locked");
    ::mkdir(locked.c_str(), 0555);
    return locked;
  }
  // Modes do not stop root, but sysfs refuses new files even to root.
  std::string probe = "/sys/tilvera-probe-XXXXXX";
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return "/sys";
  ::close(fd);
  ::unlink(probe.c_str());
  return "";
}

TEST(ProgramFaults, OutputPathsThatCannotBeWrittenFailBeforeAnyTreeIsDrawn) {
  const ScratchDir dir, numbers;
  const std::string folder = dir.file("folder");
  ::mkdir(folder.c_str(), 0755);
  const std::string unwritable = unwritableDirectory(dir);
  if (unwritable.empty()) GTEST_SKIP() << "no directory here refuses new files";
  const std::string linked = dir.write("linked", "old"), hardLink = dir.file("hard-link");
  ASSERT_EQ(::link(linked.c_str(), hardLink.c_str()), 0);
  const std::set<std::string> before = dir.entries();
  const std::string few = numbersForNoTree(numbers);

  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--png", folder}, folder + ": is a directory; give a file name"},
      {{"--trace", folder}, folder + ": is a directory; give a file name"},
      {{"--png", folder + "/"}, folder + "/: names a directory"},
      {{"--png", dir.file("nowhere/out.png")}, "cannot write " + dir.file("nowhere/out.png")},
      {{"--trace", unwritable + "/out.trace"}, "cannot write " + unwritable + "/out.trace"},
      {{"--png", dir.file("out.png"), "--trace", dir.file("folder/../out.png")},
       "--png and --trace name the same file"},
      // Two names of one file (a hard link), each output renamed over its own.
      {{"--png", linked, "--trace", hardLink}, "--png and --trace name the same file"},
      {{"--png", "-", "--trace", "-"}, "--png and --trace name the same file standard output"},
      {{"--png", "/dev/fd/" + std::string(100000, '1')}, "File name too long"},
      // Not a descriptor's name, for all its leading digits.
      {{"--trace", "/dev/fd/1x"}, "cannot write /dev/fd/1x: No such file or directory"},
      {{"--trace", "/proc/self/fd/1x"}, "cannot write /proc/self/fd/1x: No such file or directory"},
      // Nor is a negative number.
      {{"--trace", "/dev/fd/-1"}, "cannot write /dev/fd/-1: No such file or directory"},
      {{"--trace", "/proc/self/fd/-1"}, "cannot write /proc/self/fd/-1: No such file or directory"},
      // A good output next to a bad one is not written either.
      {{"--trace", dir.file("good.trace"), "--png", folder}, "is a directory"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--uniforms", few};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = runProgram(arguments);
    expectRefused(run, c.message);
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_EQ(dir.entries(), before) << c.message;
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.message;
    EXPECT_EQ(readFile(linked), "old") << c.message;
  }
}

// The uniforms a run is drawn from are its input: an output renamed over them
// would replace them with the picture, by name, through a link, or as the trace.
TEST(ProgramFaults, AnOutputNamingTheUniformsFileIsRefused) {
  const ScratchDir dir;
  const std::string numbers =
      readFile(std::string(TILVERA_RENDER_FIXTURES) + "/two-trees.uniforms");
  const std::string uniforms = dir.write("uu.txt", numbers);
  const std::string link = dir.file("link.txt"), hardLink = dir.file("hard-link.txt");
  ASSERT_EQ(::symlink("uu.txt", link.c_str()), 0);
  ASSERT_EQ(::link(uniforms.c_str(), hardLink.c_str()), 0);
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--png", uniforms}, "--uniforms and --png name the same file " + uniforms},
      {{"--png", link}, "--uniforms and --png name the same file " + uniforms},
      {{"--png", hardLink}, "--uniforms and --png name the same file"},
      {{"--trace", hardLink}, "--uniforms and --trace name the same file"},
      {{"--trace", dir.file("./uu.txt")}, "--uniforms and --trace name the same file " + uniforms},
      {{"--png", dir.file("out.png"), "--trace", link},
       "--uniforms and --trace name the same file"},
  };
  for (const auto& [outputs, message] : cases) {
    std::vector<std::string> arguments = {"--uniforms", uniforms, "--trees", "2"};
    arguments.insert(arguments.end(), outputs.begin(), outputs.end());
    expectRefused(runProgram(arguments), message);
    EXPECT_TRUE(readFile(uniforms) == numbers) << message;
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"uu.txt", "link.txt", "hard-link.txt"}))
        << message;
  }
}

// An output named through a symbolic link goes where the link leads, also when
// nothing is there yet; the link itself stays. A loop of links is refused.
TEST(ProgramFaults, AnOutputThroughALinkGoesWhereTheLinkLeads) {
  struct Case {
    // Name, what it points to; a target starting with '/' is taken as an
    // absolute path into the test's directory.
    std::vector<std::pair<std::string, std::string>> links;
    std::string written;  // where the picture ends up, or empty when refused
    std::string message;  // after "cannot write out.png: "
  };
  // A chain of `links` links from out.png to d1/target.png.
  const auto chain = [](int links) {
    std::vector<std::pair<std::string, std::string>> chain = {{"out.png", "d1/h1"}};
    for (int n = 1; n < links; ++n)
      chain.emplace_back("d1/h" + std::to_string(n),
                         n + 1 == links ? "target.png" : "h" + std::to_string(n + 1));
    return chain;
  };
  const std::vector<Case> cases = {
      {{{"out.png", "d1/target.png"}}, "d1/target.png", ""},
      {{{"out.png", "d1/hop"}, {"d1/hop", "../d1/target.png"}}, "d1/target.png", ""},
      {{{"out.png", "/d1/target.png"}}, "d1/target.png", ""},
      {{{"out.png", "d1/hop"}, {"d1/hop", "/d1/target.png"}}, "d1/target.png", ""},
      // A long chain that ends somewhere is followed to its end.
      {{{"out.png", "d1/h1"},
        {"d1/h1", "h2"},
        {"d1/h2", "h3"},
        {"d1/h3", "h4"},
        {"d1/h4", "h5"},
        {"d1/h5", "h6"},
        {"d1/h6", "target.png"}},
       "d1/target.png",
       ""},
      // As many links in a row as the system follows in one name, and one more.
      {chain(40), "d1/target.png", ""},
      {chain(41), "", "Too many levels of symbolic links"},
      {{{"out.png", "missing/target.png"}}, "", "No such file or directory"},
      {{{"out.png", "d1/hop"}, {"d1/hop", "../out.png"}}, "", "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    const ScratchDir dir;
    ::mkdir(dir.file("d1").c_str(), 0755);
    for (const auto& [name, pointsTo] : c.links) {
      const std::string target =
          pointsTo.starts_with("/") ? dir.file(pointsTo.substr(1)) : pointsTo;
      ASSERT_EQ(::symlink(target.c_str(), dir.file(name).c_str()), 0);
    }
    const ProgramRun run = runProgram({"--seed", "3", "--png", dir.file("out.png")});
    struct stat link {};
    EXPECT_EQ(::lstat(dir.file("out.png").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << c.links.back().second << ": the link was replaced";
    if (c.written.empty()) {
      expectRefused(run, "cannot write " + dir.file("out.png") + ": " + c.message);
      std::set<std::string> linksInD1, inD1;
      for (const auto& link : c.links)
        if (link.first.starts_with("d1/")) linksInD1.insert(link.first.substr(3));
      for (const auto& entry : std::filesystem::directory_iterator(dir.file("d1")))
        inD1.insert(entry.path().filename().string());
      EXPECT_EQ(inD1, linksInD1) << c.message;
      EXPECT_EQ(dir.entries(), (std::set<std::string>{"out.png", "d1"})) << c.message;
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(readFile(dir.file(c.written)).starts_with("\x89PNG\r\n\x1a\n"));
    }
  }
}

// Named without a folder, as a user at a shell names them, a link's relative
// target counts from the working folder itself: "out.png -> tree.png" writes
// tree.png beside it, never a ".tree.png" made by gluing the target to ".".
TEST(ProgramFaults, ALinkNamedWithoutAFolderLeadsFromTheWorkingFolder) {
  struct Case {
    std::string pointsTo;  // the target of both out.png and out.trace, before the suffix
    std::string written;   // where the outputs end up
  };
  const std::vector<Case> cases = {{"tree", "tree"}, {"d1/tree", "d1/tree"}};
  for (const Case& c : cases) {
    const ScratchDir dir, streams;
    ::mkdir(dir.file("d1").c_str(), 0755);
    ASSERT_EQ(::symlink((c.pointsTo + ".png").c_str(), dir.file("out.png").c_str()), 0);
    ASSERT_EQ(::symlink((c.pointsTo + ".trace").c_str(), dir.file("out.trace").c_str()), 0);
    const std::string inside = dir.file("");
    const ProgramRun run = endedRun(
        waitForProgram(startPreparedProgram(
            {"--seed", "3", "--png", "out.png", "--trace", "out.trace"}, streams.file("out"),
            streams.file("err"), [&] { return ::chdir(inside.c_str()) == 0; })),
        streams.file("out"), streams.file("err"));
    EXPECT_EQ(run.status, 0) << c.pointsTo << ": " << run.err;
    EXPECT_TRUE(readFile(dir.file(c.written + ".png")).starts_with("\x89PNG\r\n\x1a\n"))
        << c.pointsTo;
    EXPECT_TRUE(readFile(dir.file(c.written + ".trace")).starts_with("clear\ntree 1\n"))
        << c.pointsTo;
    std::set<std::string> expected{"out.png", "out.trace", "d1"};
    if (!c.written.starts_with("d1/")) expected.insert({c.written + ".png", c.written + ".trace"});
    EXPECT_EQ(dir.entries(), expected) << c.pointsTo;
  }
}

// The temporary name adds a dot and a suffix to the output's name; any name
// the file system takes must still work, up to the longest.
TEST(ProgramFaults, OutputNamesUpToTheLongestAllowedAreWritten) {
  for (const std::size_t length : {247u, 248u, 255u}) {
    const ScratchDir dir;
    const std::string png = std::string(length - 4, 'p') + ".png";
    const std::string trace = std::string(length, 't');
    const ProgramRun run =
        runProgram({"--seed", "3", "--png", dir.file(png), "--trace", dir.file(trace)});
    EXPECT_EQ(run.status, 0) << length << ": " << run.err;
    EXPECT_EQ(dir.entries(), (std::set<std::string>{png, trace})) << length;
  }
  // One byte longer is refused before any tree, not by the rename after the last.
  const ScratchDir dir, numbers;
  const std::string tooLong = dir.file(std::string(256, 't'));
  expectRefused(runProgram({"--uniforms", numbersForNoTree(numbers), "--trace", tooLong}),
                "cannot write " + tooLong + ": File name too long");
  EXPECT_TRUE(dir.entries().empty());
}

// The null device is written, never replaced by a file of the picture. Where
// the test may make a null device of its own, that one is used, so that a run
// that did replace it would not damage the machine's.
TEST(ProgramFaults, BothOutputsMayGoToTheNullDevice) {
  const ScratchDir dir;
  std::string null = dir.file("null");
  const bool ownDevice = ::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                         ::access(null.c_str(), W_OK) == 0 && [&] {
                           const int fd = ::open(null.c_str(), O_WRONLY | O_CLOEXEC);
                           return fd >= 0 && ::close(fd) == 0;
                         }();
  if (!ownDevice) null = "/dev/null";  // a folder mounted without devices, or no right to make one
  const ProgramRun run = runProgram({"--seed", "1", "--png", null, "--trace", null});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  struct stat after {};
  ASSERT_EQ(::stat(null.c_str(), &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode) && after.st_rdev == makedev(1, 3)) << null << " was replaced";
  if (ownDevice) {
    EXPECT_EQ(dir.entries(), std::set<std::string>{"null"});
  }
}

TEST(ProgramFaults, ASuccessfulRunLeavesExactlyItsOutputs) {
  const ScratchDir dir;
  const ProgramRun run =
      runProgram({"--seed", "1", "--png", dir.file("tree.png"), "--trace", dir.file("tree.trace")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"tree.png", "tree.trace"}));
  EXPECT_TRUE(readFile(dir.file("tree.png")).starts_with("\x89PNG\r\n\x1a\n"));
  EXPECT_TRUE(readFile(dir.file("tree.trace")).starts_with("clear\ntree 1\nu "));
}

}  // namespace
}  // namespace tilvera::testing
