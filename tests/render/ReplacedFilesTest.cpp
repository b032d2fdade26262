// tilvera-render run as a program: an output that takes the place of a file
// keeps that file's mode and owner, and one that may be written but not
// replaced is overwritten in place.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ProgramFaults.h"
#include "RenderProgram.h"

namespace tilvera::testing {
namespace {

// A copy that any user may read, and run if it is a program: the leak checker
// of a sanitizer build reads the program it runs in, and without it cannot
// tell which library a leak comes from.
std::string readableCopy(const ScratchDir& dir, const std::string& source,
                         const std::string& name) {
  const std::string copy = dir.file(name);
  std::filesystem::copy_file(source, copy);
  using std::filesystem::perms;
  std::filesystem::permissions(copy, perms::owner_all | perms::group_read | perms::group_exec |
                                         perms::others_read | perms::others_exec);
  return copy;
}

// This process's environment, but with the leak checker's suppressions, if
// any, read from a copy in `dir`: the original may lie where that user may not look.
std::vector<std::string> environmentForUser(const ScratchDir& dir, const std::string& tmpdir) {
  static const std::regex suppressions("suppressions=([^:]+)");
  std::vector<std::string> variables{"TMPDIR=" + tmpdir};
  for (char** variable = environ; *variable; ++variable) {
    std::string text = *variable;
    if (text.starts_with("TMPDIR=")) continue;
    std::smatch found;
    if (text.starts_with("LSAN_OPTIONS=") && std::regex_search(text, found, suppressions)) {
      const auto at = found.position(1), length = found.length(1);
      text.replace(at, length, readableCopy(dir, found[1].str(), "lsan.supp"));
    }
    variables.push_back(std::move(text));
  }
  return variables;
}

// The ordinary user the program runs as when the tests run as root.
constexpr uid_t nobody = 65534;

// Scratch folders lie in the temporary directory; one inside root's own
// (TMPDIR under /root) is out of that user's reach, and so is all it holds.
bool scratchFoldersReachableAsUser() {
  if (::geteuid() != 0) return true;
  const std::string temporary = std::filesystem::temp_directory_path().string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(1);
    ::_exit(::access(temporary.c_str(), X_OK) == 0 ? 0 : 1);
  }
  const int waitStatus = waitForProgram(pid);
  return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
}

constexpr const char* scratchOutOfReach =
    "the temporary directory is out of an ordinary user's reach; set TMPDIR to one open to all";

std::vector<char*> pointersTo(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Runs the program under an ordinary user's ids, so that permission bits bind
// it even when the tests run as root (who may write anything). That user may
// not reach the build tree (a checkout under /root), so it runs a copy of the
// program from a directory open to all. TMPDIR is `tmpdir` when given, empty
// included, or else a directory it may write, whatever the caller's is. The
// user belongs to `groups` besides its own.
ProgramRun runProgramAsUser(const std::vector<std::string>& arguments,
                            const std::optional<std::string>& tmpdir = std::nullopt,
                            const std::vector<gid_t>& groups = {}) {
  if (::geteuid() != 0) return runProgram(arguments);
  const ScratchDir streams, bin, temporaries;
  std::filesystem::permissions(temporaries.file(""),
                               std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  std::filesystem::permissions(bin.file(""), std::filesystem::perms::owner_all |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_exec);
  const std::string program = readableCopy(bin, TILVERA_RENDER_PROGRAM, "tilvera-render");
  const std::string outPath = streams.file("stdout"), errPath = streams.file("stderr");
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<std::string> variables =
      environmentForUser(bin, tmpdir.value_or(temporaries.file("")));
  const std::vector<char*> envp = pointersTo(variables);
  const pid_t pid = startPreparedProgram(std::move(words), envp.data(), outPath, errPath, [&] {
    return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(nobody) == 0 &&
           ::setuid(nobody) == 0;
  });
  return endedRun(waitForProgram(pid), outPath, errPath);
}

// The rename needs only the directory writable, but a file its owner made
// read-only is not the program's to replace, as a shell's `>` would not.
TEST(ProgramFaults, AReadOnlyTargetIsRefusedAndLeftAsItWas) {
  if (!scratchFoldersReachableAsUser()) GTEST_SKIP() << scratchOutOfReach;
  const ScratchDir dir;
  std::filesystem::permissions(dir.file(""), std::filesystem::perms::all);
  for (const char* option : {"--png", "--trace"}) {
    // Named directly, and through a link: the refusal names what the user typed.
    for (const bool throughALink : {false, true}) {
      SCOPED_TRACE(std::string(option) + (throughALink ? " through a link" : ""));
      const std::string target = dir.write("kept", "old content");
      ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
      const std::string named = throughALink ? dir.file("link") : target;
      if (throughALink) {
        ASSERT_EQ(::symlink("kept", named.c_str()), 0);
      }
      const ProgramRun run = runProgramAsUser({"--seed", "3", option, named});
      expectRefused(run, "cannot write " + named + ": Permission denied");
      EXPECT_TRUE(readFile(target) == "old content");
      const std::set<std::string> left =
          throughALink ? std::set<std::string>{"kept", "link"} : std::set<std::string>{"kept"};
      EXPECT_EQ(dir.entries(), left);
      ::unlink(target.c_str());
      ::unlink(dir.file("link").c_str());
    }
  }
}

// A replaced file keeps its permission bits, the sticky bit among them; only a
// new file gets the usual mode.
TEST(ProgramFaults, AReplacedFileKeepsItsMode) {
  const ScratchDir dir;
  for (const mode_t mode : {0600, 0664, 0751, 01644}) {
    const std::string target = dir.write("tree.png", "old picture");
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    ASSERT_EQ(runProgram({"--seed", "3", "--png", target}).status, 0);
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_TRUE(readFile(target).starts_with("\x89PNG"));
  }
}

// A new output gets the mode any new file gets under the user's umask.
TEST(ProgramFaults, ANewOutputGetsTheModeTheUmaskGives) {
  for (const mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
    const ScratchDir dir;
    const mode_t previous = ::umask(mask);  // the program inherits it
    const ProgramRun run =
        runProgram({"--seed", "3", "--png", dir.file("new.png"), "--trace", dir.file("new.trace")});
    ::umask(previous);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* name : {"new.png", "new.trace"}) {
      struct stat status {};
      ASSERT_EQ(::stat(dir.file(name).c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask) << name << ", umask " << std::oct << mask;
    }
  }
}

// A replaced file keeps its owner and group where the user running the program
// may give them away, as root may; anybody else still replaces a file they may
// write, and it becomes theirs.
TEST(ProgramFaults, AReplacedFileKeepsItsOwnerWherePermitted) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  if (!scratchFoldersReachableAsUser()) GTEST_SKIP() << scratchOutOfReach;
  const gid_t nogroup = 65534;
  const ScratchDir dir;
  std::filesystem::permissions(dir.file(""), std::filesystem::perms::all);
  const std::string target = dir.write("tree.png", "old picture");
  const auto owner = [&target] {
    struct stat status {};
    EXPECT_EQ(::stat(target.c_str(), &status), 0);
    return std::pair{status.st_uid, status.st_gid};
  };

  ASSERT_EQ(::chown(target.c_str(), nobody, nogroup), 0);
  ASSERT_EQ(runProgram({"--seed", "3", "--png", target}).status, 0);
  EXPECT_EQ(owner(), (std::pair{nobody, nogroup})) << "root replaced another user's file";

  ASSERT_EQ(::chown(target.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
  const ProgramRun run = runProgramAsUser({"--seed", "3", "--png", target});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(owner(), (std::pair{nobody, nogroup})) << "an ordinary user replaced root's file";
  EXPECT_TRUE(readFile(target).starts_with("\x89PNG"));

  // A file a team shares through its group stays the team's when one of them
  // replaces it: the user may give it to a group they belong to.
  const gid_t team = 4242;
  ASSERT_EQ(::chown(target.c_str(), 0, team), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
  const ProgramRun member =
      runProgramAsUser({"--seed", "3", "--png", target}, std::nullopt, {team});
  EXPECT_EQ(member.status, 0) << member.err;
  EXPECT_EQ(owner(), (std::pair{nobody, team})) << "a member replaced the team's file";

  // In a sticky folder (as /tmp) root may replace another user's file, and so
  // may the folder's owner whoever owns the file, and the file's owner whoever
  // owns the folder: replaced whole by the rename, not overwritten in place.
  // Root leaves it its owner's; the user makes it theirs.
  struct StickyCase {
    bool asUser;
    uid_t fileOwner, folderOwner;
    const char* label;
  };
  for (const StickyCase& c : {StickyCase{false, nobody, nobody, "root, the folder's owner's file"},
                              StickyCase{true, 0, nobody, "the folder's owner, root's file"},
                              StickyCase{true, nobody, 0, "the file's owner, in root's folder"}}) {
    const ScratchDir sticky;
    std::filesystem::permissions(sticky.file(""),
                                 std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    ASSERT_EQ(::chown(sticky.file("").c_str(), c.folderOwner, c.folderOwner == 0 ? 0 : nogroup), 0);
    const std::string file = sticky.write("tree.png", "old picture");
    ASSERT_EQ(::chown(file.c_str(), c.fileOwner, c.fileOwner == 0 ? 0 : nogroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const std::vector<std::string> arguments = {"--seed", "3", "--png", file};
    const ProgramRun run = c.asUser ? runProgramAsUser(arguments) : runProgram(arguments);
    ASSERT_EQ(run.status, 0) << c.label << ": " << run.err;
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << c.label << ": overwritten in place";
    EXPECT_EQ(std::pair(after.st_uid, after.st_gid), (std::pair{nobody, nogroup})) << c.label;
    EXPECT_TRUE(readFile(file).starts_with("\x89PNG")) << c.label;
  }
}

// Root replacing another user's set-id file gives the new file that owner and
// the set-id bits back, but never holds a set-id file of its own, even for the
// moment between making the temporary and giving it away.
TEST(ProgramFaults, AReplacedSetIdFileKeepsItsBitsButIsNeverSetIdAsRoots) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  const gid_t nogroup = 65534;
  for (const mode_t mode : {04755, 02755, 06711}) {
    SCOPED_TRACE(::testing::Message() << "mode " << std::oct << mode);
    const ScratchDir dir, logs;
    const std::string target = dir.write("tree.png", "old picture");
    ASSERT_EQ(::chown(target.c_str(), nobody, nogroup), 0);
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);  // after chown, which clears the set-id bits
    const ProgramRun run = [&] {
      const Preloaded logged(TILVERA_MODE_AT_CHOWN);
      const ScopedVariable log("MODE_AT_CHOWN_LOG", logs.file("chown"));
      return runProgram({"--seed", "3", "--png", target});
    }();
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(std::pair(after.st_uid, after.st_gid), (std::pair{nobody, nogroup}));
    EXPECT_EQ(after.st_mode & 07777, mode);
    ASSERT_TRUE(std::filesystem::exists(logs.file("chown"))) << "the file was never given away";
    const std::vector<std::string> states = linesOf(readFile(logs.file("chown")));
    for (const std::string& state : states) {
      unsigned owner = 0, bits = 0;
      ASSERT_EQ(std::sscanf(state.c_str(), "%u %o", &owner, &bits), 2) << state;
      EXPECT_FALSE(owner == 0 && (bits & 06000) != 0) << "root's file was set-id: " << state;
    }
  }
}

// A file its user may write but not replace, because its directory takes no
// new file or because it is root's file in a sticky directory, is overwritten
// in place with the very content a replacement would have had, no tail of the
// longer old content left after it; it stays root's, keeps its mode, and no
// temporary is left beside it, nor where the content waited. A new file in a
// directory that takes none is still refused.
TEST(ProgramFaults, AFileThatMayBeWrittenButNotReplacedIsOverwrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root's files for an ordinary user to write";
  if (!scratchFoldersReachableAsUser()) GTEST_SKIP() << scratchOutOfReach;
  const ScratchDir reference;
  const std::vector<std::string> seed = {"--seed", "5", "--trees", "2"};
  std::vector<std::string> arguments = seed;
  for (const char* output : {"--png", "--trace"})
    arguments.insert(arguments.end(), {output, reference.file(output)});
  ASSERT_EQ(runProgram(arguments).status, 0);

  using std::filesystem::perms;
  const ScratchDir waiting;
  std::filesystem::permissions(waiting.file(""), perms::all | perms::sticky_bit);
  const perms sticky = perms::sticky_bit | perms::all,
              noNewFile = perms::owner_all | perms::group_exec | perms::others_exec;
  const std::vector<std::pair<perms, std::string>> cases = {
      {sticky, waiting.file("")},
      {noNewFile, waiting.file("")},
      {noNewFile, ""},  // an empty TMPDIR names no folder: the usual one serves
  };
  for (const auto& [directoryMode, tmpdir] : cases) {
    const ScratchDir dir;
    const std::string old(100 << 10, 'x');  // longer than either output
    const std::string png = dir.write("tree.png", old), trace = dir.write("tree.trace", old);
    for (const std::string& file : {png, trace}) ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    std::filesystem::permissions(dir.file(""), directoryMode);
    const auto label = ::testing::Message()
                       << "directory mode " << std::oct << static_cast<unsigned>(directoryMode)
                       << ", TMPDIR '" << tmpdir << "'";

    const ProgramRun run =
        runProgramAsUser({"--seed", "5", "--trees", "2", "--png", png, "--trace", trace}, tmpdir);
    EXPECT_EQ(run.status, 0) << label << ": " << run.err;
    EXPECT_TRUE(readFile(png) == readFile(reference.file("--png"))) << label;
    EXPECT_TRUE(readFile(trace) == readFile(reference.file("--trace"))) << label;
    for (const std::string& file : {png, trace}) {
      struct stat status {};
      ASSERT_EQ(::stat(file.c_str(), &status), 0);
      EXPECT_EQ(status.st_uid, 0u) << label << file;
      EXPECT_EQ(status.st_mode & 07777, 0666u) << label << file;
    }
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"tree.png", "tree.trace"})) << label;
    EXPECT_TRUE(waiting.entries().empty()) << label;
  }

  const ScratchDir locked;
  std::filesystem::permissions(
      locked.file(""), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
  expectRefused(runProgramAsUser({"--seed", "5", "--png", locked.file("new.png")}),
                "cannot write " + locked.file("new.png") + ": Permission denied");
  EXPECT_TRUE(locked.entries().empty());

  // With nowhere for the content to wait either, the message says so.
  const std::string kept = locked.write("kept.png", "old");
  ASSERT_EQ(::chmod(kept.c_str(), 0666), 0);
  const ProgramRun nowhere = runProgramAsUser({"--seed", "5", "--png", kept}, locked.file(""));
  expectRefused(nowhere, "cannot write " + kept +
                             ": Permission denied (its folder takes no new file, and the content "
                             "cannot wait in " +
                             locked.file(""));
  EXPECT_EQ(readFile(kept), "old");
}

// A file system mounted for one test, unmounted at its end; where mounting is
// not permitted (a container without the right), mounted() is false.
class Mount {
 public:
  Mount(const std::string& source, const std::string& target, const char* type, unsigned long flags,
        const std::string& options = "")
      : target_(target),
        mounted_(::mount(source.c_str(), target.c_str(), type, flags, options.c_str()) == 0) {}
  ~Mount() {
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
  }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string target_;
  bool mounted_;
};

// A file mounted over (as a container binds one in) cannot be renamed over:
// it is overwritten in place, and the file bound in gets the picture.
TEST(ProgramFaults, AFileMountedOverIsOverwrittenInPlace) {
  const ScratchDir dir;
  // Longer than the picture: no tail of it may be left after the new content.
  const std::string source = dir.write("source.png", std::string(100 << 10, 'x')),
                    target = dir.write("tree.png", "");
  const Mount bound(source, target, nullptr, MS_BIND);
  if (!bound.mounted()) GTEST_SKIP() << "mounting is not permitted here";
  ASSERT_EQ(runProgram({"--seed", "5", "--png", dir.file("reference.png")}).status, 0);

  const ProgramRun run = runProgram({"--seed", "5", "--png", target});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(readFile(source) == readFile(dir.file("reference.png")));
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"source.png", "tree.png", "reference.png"}));

  // Bound in from a full disk: the room is found missing before the trace,
  // which a rename would have replaced first, is published.
  const std::string small = dir.file("small");
  ASSERT_EQ(::mkdir(small.c_str(), 0700), 0);
  const Mount full("tmpfs", small, "tmpfs", 0, "size=64k");
  if (!full.mounted()) GTEST_SKIP() << "no file system of its own may be mounted here";
  writeFile(small + "/source.png", "old picture");
  writeFile(small + "/filler", std::string(60 << 10, 'x'));
  const std::string boundTarget = dir.write("bound.png", ""),
                    trace = dir.write("tree.trace", "old trace"),
                    boundTrace = dir.write("bound.trace", "");
  const Mount boundFromFull(small + "/source.png", boundTarget, nullptr, MS_BIND);
  ASSERT_TRUE(boundFromFull.mounted());
  expectRefused(runProgram({"--seed", "5", "--trace", trace, "--png", boundTarget}),
                "cannot write " + boundTarget + ": No space left on device");
  EXPECT_TRUE(readFile(boundTarget) == "old picture");
  EXPECT_TRUE(readFile(trace) == "old trace") << "the trace was replaced";

  // The same shortage for the trace keeps back a picture bound for standard
  // output: a failed run delivers nothing through a descriptor.
  const ProgramRun throughStdout =
      runProgram({"--seed", "5", "--trace", boundTarget, "--png", "-"});
  expectRefused(throughStdout, "cannot write " + boundTarget + ": No space left on device");
  EXPECT_EQ(throughStdout.out.size(), 0u) << "a picture went out from a failed run";
  EXPECT_TRUE(readFile(boundTarget) == "old picture");

  // A trace itself written in place, its room claimed first, is not grown by
  // that claim when the picture then fails: neither in length nor in the
  // blocks it holds. Three trees' trace claims far more than a block.
  const Mount boundTraceMount(trace, boundTrace, nullptr, MS_BIND);
  ASSERT_TRUE(boundTraceMount.mounted());
  struct stat before {};
  ASSERT_EQ(::stat(trace.c_str(), &before), 0);
  expectRefused(
      runProgram({"--seed", "5", "--trees", "3", "--trace", boundTrace, "--png", boundTarget}),
      "cannot write " + boundTarget + ": No space left on device");
  EXPECT_TRUE(readFile(trace) == "old trace")
      << "the trace is " << readFile(trace).size() << " bytes long";
  struct stat after {};
  ASSERT_EQ(::stat(trace.c_str(), &after), 0);
  EXPECT_LE(after.st_blocks, before.st_blocks) << "the room claimed was kept";
}

// Two file systems number their files each from the start: their roots bear
// one number, and so do the first files made in them. Outputs of one name, one
// on each, are two files all the same, new ones and ones replaced.
TEST(ProgramFaults, OutputsOfOneNameOnTwoFileSystemsAreTwoFiles) {
  const ScratchDir dir;
  const std::string one = dir.file("one"), two = dir.file("two");
  ASSERT_EQ(::mkdir(one.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(two.c_str(), 0700), 0);
  const Mount first("tmpfs", one, "tmpfs", 0), second("tmpfs", two, "tmpfs", 0);
  if (!first.mounted() || !second.mounted()) GTEST_SKIP() << "mounting is not permitted here";
  writeFile(one + "/tree", "");
  writeFile(two + "/tree", "");
  struct stat onOne {
  }, onTwo{};
  ASSERT_EQ(::stat((one + "/tree").c_str(), &onOne), 0);
  ASSERT_EQ(::stat((two + "/tree").c_str(), &onTwo), 0);
  if (onOne.st_ino != onTwo.st_ino) GTEST_SKIP() << "these file systems number files apart";
  for (const char* files : {"replaced", "new"}) {
    const ProgramRun run =
        runProgram({"--seed", "1", "--png", one + "/tree", "--trace", two + "/tree"});
    EXPECT_EQ(run.status, 0) << files << ": " << run.err;
    EXPECT_TRUE(readFile(one + "/tree").starts_with("\x89PNG")) << files;
    EXPECT_TRUE(readFile(two + "/tree").starts_with("clear\ntree 1\n")) << files;
    std::filesystem::remove(one + "/tree");
    std::filesystem::remove(two + "/tree");
  }
}

// A folder marked immutable takes no new file, not even root's, while the
// files in it may still be written: the output is overwritten in place. The
// mark is taken off as the test ends; a test killed before that leaves a folder
// that `chattr -i` must free before it can be removed.
class ImmutableFolder {
 public:
  explicit ImmutableFolder(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), set_(change(true)) {}
  ~ImmutableFolder() {
    if (set_) change(false);
    if (fd_ >= 0) ::close(fd_);
  }
  ImmutableFolder(const ImmutableFolder&) = delete;
  ImmutableFolder& operator=(const ImmutableFolder&) = delete;
  bool set() const { return set_; }

 private:
  bool change(bool immutable) {
    int flags = 0;
    if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) return false;
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    return ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
  }

  int fd_;
  bool set_;
};

TEST(ProgramFaults, AFileInAnImmutableFolderIsOverwrittenInPlace) {
  const ScratchDir reference, waiting, dir;
  ASSERT_EQ(runProgram({"--seed", "5", "--png", reference.file("tree.png")}).status, 0);
  const std::string file = dir.write("tree.png", std::string(100 << 10, 'x'));  // longer
  const ImmutableFolder frozen(dir.file(""));
  if (!frozen.set()) GTEST_SKIP() << "no folder here may be made immutable";
  const ProgramRun run = [&] {
    const ScopedVariable tmpdir("TMPDIR", waiting.file(""));
    return runProgram({"--seed", "5", "--png", file});
  }();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(readFile(file) == readFile(reference.file("tree.png")));
  EXPECT_EQ(dir.entries(), std::set<std::string>{"tree.png"});
  EXPECT_TRUE(waiting.entries().empty());
}

// A rename the file system refuses for a reason no look beforehand showed (a
// mount point, another file system, a right missing) is made good by writing
// in place; any other failure of it is reported, with both outputs left as
// they were. Either way nothing is left beside them.
TEST(ProgramFaults, ARenameRefusedAtTheEndIsWrittenInPlaceOrReported) {
  const ScratchDir reference;
  ASSERT_EQ(runProgram({"--seed", "5", "--png", reference.file("tree.png"), "--trace",
                        reference.file("tree.trace")})
                .status,
            0);
  struct Case {
    int error;
    bool inPlace;
  };
  for (const Case c : {Case{EBUSY, true}, Case{EXDEV, true}, Case{EPERM, true}, Case{EIO, false}}) {
    const ScratchDir dir;
    const std::string old(100 << 10, 'x');  // longer than either output
    const std::string png = dir.write("tree.png", old), trace = dir.write("tree.trace", old);
    const ProgramRun run = [&] {
      const Preloaded refused(TILVERA_RENAME_REFUSED);
      const ScopedVariable folder("RENAME_REFUSED_IN", dir.file(""));
      const ScopedVariable error("RENAME_REFUSED_ERRNO", std::to_string(c.error));
      return runProgram({"--seed", "5", "--png", png, "--trace", trace});
    }();
    const std::string label = std::strerror(c.error);
    if (c.inPlace) {
      EXPECT_EQ(run.status, 0) << label << ": " << run.err;
      EXPECT_TRUE(readFile(png) == readFile(reference.file("tree.png"))) << label;
      EXPECT_TRUE(readFile(trace) == readFile(reference.file("tree.trace"))) << label;
    } else {
      expectRefused(run, "cannot write " + trace + ": " + label);
      EXPECT_TRUE(readFile(png) == old) << label;
      EXPECT_TRUE(readFile(trace) == old) << label;
    }
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"tree.png", "tree.trace"})) << label;
  }
}

// A pipe put in the target's place while the run wrote elsewhere is not
// opened for the overwrite in place: with nobody reading it, that would block
// the run for good. The run fails naming the target, and leaves the pipe.
TEST(ProgramFaults, APipePutInTheTargetsPlaceIsNotWaitedOn) {
  const ScratchDir dir, streams;
  const std::string png = dir.write("tree.png", "old picture");
  const pid_t pid = [&] {
    const Preloaded refused(TILVERA_RENAME_REFUSED);
    const ScopedVariable folder("RENAME_REFUSED_IN", dir.file(""));
    const ScopedVariable error("RENAME_REFUSED_ERRNO", std::to_string(EBUSY));
    const ScopedVariable pipe("RENAME_REFUSED_LEAVES_A_PIPE", "1");
    return startProgram({"--seed", "5", "--png", png}, streams.file("out"), streams.file("err"));
  }();
  // A run blocked on the pipe holds its signals; only SIGKILL ends it. The
  // bound is far beyond a run's few hundred milliseconds.
  const bool hung = !endsWithin(pid, 60);
  if (hung) ::kill(pid, SIGKILL);
  const ProgramRun run = endedRun(waitForProgram(pid), "", streams.file("err"));
  ASSERT_FALSE(hung) << "the run waited on the pipe for a reader";
  expectRefused(run, "cannot write " + png + ": No such device or address");
  struct stat status {};
  ASSERT_EQ(::lstat(png.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_EQ(dir.entries(), std::set<std::string>{"tree.png"});
}

// Takes the given capabilities from this process and what it runs, as a
// container may start the program: neither the bounding set nor the
// inheritable one keeps them.
bool dropCapabilities(const std::vector<int>& capabilities) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (const int capability : capabilities) {
    if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return false;
    data[capability / 32].inheritable &= ~(1u << (capability % 32));
  }
  return ::syscall(SYS_capset, &header, data) == 0 &&
         ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) == 0;
}

// Starts the program as root without the given capabilities.
pid_t startProgramAsRootWithout(const std::vector<int>& capabilities,
                                const std::vector<std::string>& arguments,
                                const std::string& outPath, const std::string& errPath) {
  return startPreparedProgram(arguments, outPath, errPath,
                              [&capabilities] { return dropCapabilities(capabilities); });
}

ProgramRun runProgramAsRootWithout(const std::vector<int>& capabilities,
                                   const std::vector<std::string>& arguments) {
  const ScratchDir streams;
  const std::string outPath = streams.file("stdout"), errPath = streams.file("stderr");
  return endedRun(
      waitForProgram(startProgramAsRootWithout(capabilities, arguments, outPath, errPath)), outPath,
      errPath);
}

// Root without the right over other users' files is refused the rename over
// one in a sticky folder, which no look beforehand foresaw: the file is
// overwritten in place, and nothing is left beside it, though the temporary
// was given to the file's owner where root still had the right to give it.
// Nor is anything left by a run that a signal ends or that fails there.
TEST(ProgramFaults, ARenameRefusedOnlyAtTheEndOverwritesInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop capabilities from";
  const ScratchDir reference;
  ASSERT_EQ(runProgram({"--seed", "5", "--png", reference.file("tree.png")}).status, 0);
  const gid_t nogroup = 65534;
  struct Case {
    std::vector<int> dropped;
    uid_t temporaryOwner;
    const char* label;
  };
  for (const Case& c : {Case{{CAP_FOWNER, CAP_CHOWN}, 0, "without giving files away"},
                        Case{{CAP_FOWNER}, nobody, "still giving files away"}}) {
    const ScratchDir sticky, small;
    std::filesystem::permissions(sticky.file(""),
                                 std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    ASSERT_EQ(::chown(sticky.file("").c_str(), nobody, nogroup), 0);
    const std::string file = sticky.write("tree.png", std::string(100 << 10, 'x'));
    ASSERT_EQ(::chown(file.c_str(), nobody, nogroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    // Signalled once the temporary has its owner.
    {
      const ScratchDir streams;
      const pid_t pid =
          startProgramAsRootWithout(c.dropped, {"--seed", "5", "--trees", "1000000", "--png", file},
                                    streams.file("out"), streams.file("err"));
      awaitTemporariesOrEnd(sticky, pid, 2);
      for (const std::string& name : sticky.entries()) {
        struct stat temporary {};
        while (name != "tree.png" && stillRunning(pid) &&
               ::stat(sticky.file(name).c_str(), &temporary) == 0 &&
               temporary.st_uid != c.temporaryOwner)
          ::usleep(1000);
      }
      ASSERT_TRUE(stillRunning(pid)) << c.label << ": the run ended before the signal";
      ::kill(pid, SIGTERM);
      const int waitStatus = waitForProgram(pid);
      EXPECT_TRUE(WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == SIGTERM) << c.label;
      EXPECT_EQ(sticky.entries(), std::set<std::string>{"tree.png"}) << c.label << ", signalled";
    }

    const ProgramRun run = runProgramAsRootWithout(c.dropped, {"--seed", "5", "--png", file});
    EXPECT_EQ(run.status, 0) << c.label << ": " << run.err;
    EXPECT_TRUE(readFile(file) == readFile(reference.file("tree.png"))) << c.label;
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << c.label << ": replaced after all";
    EXPECT_EQ(std::pair(after.st_uid, after.st_mode & 07777), std::pair(nobody, mode_t{0666}))
        << c.label;
    EXPECT_EQ(sticky.entries(), std::set<std::string>{"tree.png"}) << c.label;

    // The trace fails for want of room, after the picture's temporary was made.
    const Mount full("tmpfs", small.file(""), "tmpfs", 0, "size=64k");
    if (!full.mounted()) continue;
    writeFile(small.file("filler"), std::string(60 << 10, 'x'));
    const std::string trace = small.file("tree.trace");
    expectRefused(runProgramAsRootWithout(
                      c.dropped, {"--seed", "5", "--trees", "3", "--png", file, "--trace", trace}),
                  "cannot write " + trace + ": No space left on device");
    EXPECT_TRUE(readFile(file) == readFile(reference.file("tree.png"))) << c.label;
    EXPECT_EQ(sticky.entries(), std::set<std::string>{"tree.png"}) << c.label << ", failed";
  }
}

// The temporary given to another user in a sticky folder is theirs to move
// away and to put another file under its name: a link to a file they may not
// read, or a hard link to a file of a third user's. Root without the right over
// other users' files still reads back its own content and takes back its own
// file, never the one under the name.
TEST(ProgramFaults, ATemporaryWhoseNameAnotherUserTakesIsStillTheRunsOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop capabilities from";
  const ScratchDir reference, sticky, secrets;
  ASSERT_EQ(runProgram({"--seed", "5", "--png", reference.file("tree.png")}).status, 0);
  const gid_t nogroup = 65534;
  const uid_t third = 12345;
  std::filesystem::permissions(sticky.file(""),
                               std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  ASSERT_EQ(::chown(sticky.file("").c_str(), nobody, nogroup), 0);
  const std::string file = sticky.write("tree.png", "old picture");
  ASSERT_EQ(::chown(file.c_str(), nobody, nogroup), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  const std::string secret = secrets.write("secret", "not for the picture's owner");
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  const std::string thirds = sticky.write("thirds", "a third user's file");
  ASSERT_EQ(::chown(thirds.c_str(), third, third), 0);

  // Puts `replacement` under the name of the run's temporary, once it has its
  // owner, and moves the temporary itself away.
  const auto takeTheName = [&](pid_t pid, const std::function<int(const char*)>& replacement) {
    awaitTemporariesOrEnd(sticky, pid, 3);
    for (const std::string& name : sticky.entries()) {
      if (!name.starts_with(".tree.png.")) continue;
      struct stat temporary {};
      while (stillRunning(pid) && ::lstat(sticky.file(name).c_str(), &temporary) == 0 &&
             temporary.st_uid != nobody)
        ::usleep(1000);
      EXPECT_EQ(::rename(sticky.file(name).c_str(), sticky.file("moved").c_str()), 0);
      EXPECT_EQ(replacement(sticky.file(name).c_str()), 0);
    }
  };

  // Read back: the trace, going to a pipe nobody reads yet, holds the run
  // before it publishes the picture, which the refused rename sends in place.
  {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const ScratchDir streams;
    const pid_t pid = startPreparedProgram(
        {"--seed", "5", "--png", file, "--trace", "-"}, streams.file("out"), streams.file("err"),
        [&] { return dropCapabilities({CAP_FOWNER}) && ::dup2(ends[1], 1) == 1; });
    ::close(ends[1]);
    takeTheName(pid, [&](const char* name) { return ::symlink(secret.c_str(), name); });
    char buffer[1 << 16];
    while (::read(ends[0], buffer, sizeof buffer) > 0) {
    }
    ::close(ends[0]);
    const ProgramRun run = endedRun(waitForProgram(pid), "", streams.file("err"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(readFile(file) == readFile(reference.file("tree.png")))
        << "the picture is " << readFile(file).substr(0, 40);
    std::filesystem::remove(sticky.file("moved"));
  }

  // Taken back: a signal ends the run.
  {
    const ScratchDir streams;
    const pid_t pid = startProgramAsRootWithout(
        {CAP_FOWNER}, {"--seed", "5", "--trees", "1000000", "--png", file}, streams.file("out"),
        streams.file("err"));
    takeTheName(pid, [&](const char* name) { return ::link(thirds.c_str(), name); });
    ASSERT_TRUE(stillRunning(pid)) << "the run ended before the signal";
    ::kill(pid, SIGTERM);
    waitForProgram(pid);
    struct stat after {};
    ASSERT_EQ(::stat(thirds.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, third) << "the third user's file was taken";
    EXPECT_EQ(readFile(thirds), "a third user's file");
  }
}

// Root without the right over other users' files may still give a file away,
// but may not change its mode after: a file of another user's it replaces
// keeps its mode all the same.
TEST(ProgramFaults, AFileRootReplacesWithoutRightsOverItKeepsItsMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to drop capabilities from";
  const ScratchDir dir;
  const gid_t nogroup = 65534;
  const std::string file = dir.write("tree.png", "old picture");
  ASSERT_EQ(::chown(file.c_str(), nobody, nogroup), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);

  const ProgramRun run = runProgramAsRootWithout({CAP_FOWNER}, {"--seed", "5", "--png", file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(readFile(file).starts_with("\x89PNG"));
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(std::pair(after.st_uid, after.st_gid), (std::pair{nobody, nogroup}));
  EXPECT_EQ(after.st_mode & 07777, mode_t{0644});
}

// An overwrite in place that finds no room fails before either output is
// published: the trace, which a rename would have replaced first, stays old too.
TEST(ProgramFaults, AnOverwriteInPlaceWithoutRoomLeavesBothOutputsAsTheyWere) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root's files for an ordinary user to write";
  if (!scratchFoldersReachableAsUser()) GTEST_SKIP() << scratchOutOfReach;
  const ScratchDir dir;
  std::filesystem::permissions(dir.file(""), std::filesystem::perms::all);
  const std::string small = dir.file("small");
  ASSERT_EQ(::mkdir(small.c_str(), 0700), 0);
  const Mount full("tmpfs", small, "tmpfs", 0, "size=64k,mode=0755");
  if (!full.mounted()) GTEST_SKIP() << "mounting is not permitted here";
  const std::string png = small + "/tree.png", trace = dir.write("tree.trace", "old trace");
  writeFile(png, "old picture");
  writeFile(small + "/filler", std::string(60 << 10, 'x'));
  for (const std::string& file : {png, trace}) ASSERT_EQ(::chmod(file.c_str(), 0666), 0);

  const ProgramRun run =
      runProgramAsUser({"--seed", "1", "--trees", "3", "--trace", trace, "--png", png});
  expectRefused(run, "cannot write " + png + ": No space left on device");
  EXPECT_TRUE(readFile(png) == "old picture");
  EXPECT_TRUE(readFile(trace) == "old trace") << "the trace was replaced";
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"small", "tree.trace"}));
}

}  // namespace
}  // namespace tilvera::testing
