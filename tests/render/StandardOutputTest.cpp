// tilvera-render run as a program: outputs that are descriptors, its own or
// another process's, are written through them as a shell's redirection would.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProgramFaults.h"
#include "RenderProgram.h"

namespace tilvera::testing {
namespace {

// The program's standard output named by path is written through the
// descriptor it already has, as a shell redirection means it. Opened anew, a
// file behind it would be truncated or replaced, and what the shell had put
// there before would be lost.
class StandardOutput : public ::testing::Test {
 protected:
  // Runs the program with standard input on /dev/null and standard output on
  // `outFd`, which the caller keeps.
  ProgramRun runOn(const std::vector<std::string>& arguments, int outFd,
                   const std::function<void()>& whileRunning = {}) {
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = startProgramOn(arguments, in, outFd, streams_.file("err"));
    ::close(in);
    if (whileRunning) whileRunning();
    return endedRun(waitForProgram(pid), "", streams_.file("err"));
  }

  // What the program writes into a pipe, read while it runs so that it never blocks.
  ProgramRun runIntoPipe(const std::vector<std::string>& arguments) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    std::string received;
    ProgramRun run = runOn(arguments, ends[1], [&] {
      ::close(ends[1]);
      char buffer[65536];
      for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) received.append(buffer, n);
    });
    ::close(ends[0]);
    run.out = received;
    return run;
  }

  // Standard output by its usual names, by other spellings of them, through
  // a link, and through the longest chain of links followed: each must reach
  // the descriptor, not the file behind it.
  std::vector<std::string> standardOutputNames() {
    const std::string link = streams_.file("to-stdout");
    if (!std::filesystem::is_symlink(link) && ::symlink("/dev/stdout", link.c_str()) != 0)
      throw std::runtime_error("cannot link " + link);
    const auto chainLink = [this](int n) { return streams_.file("chain-" + std::to_string(n)); };
    for (int n = 1; n <= 40; ++n) {  // as many links as the system follows in one name
      const std::string to = n == 40 ? "/dev/stdout" : chainLink(n + 1);
      if (!std::filesystem::is_symlink(chainLink(n)) &&
          ::symlink(to.c_str(), chainLink(n).c_str()) != 0)
        throw std::runtime_error("cannot link " + chainLink(n));
    }
    return {"-",
            "/dev/stdout",
            "/dev/fd/1",
            "/proc/self/fd/1",
            "/proc/thread-self/fd/1",
            "//dev/stdout",
            "/dev/./stdout",
            "/dev/fd/../fd/1",
            link,
            chainLink(1)};
  }

  ScratchDir dir_, streams_;
};

TEST_F(StandardOutput, APipeReceivesExactlyWhatAFileWould) {
  ASSERT_EQ(runProgram(
                {"--seed", "1", "--png", dir_.file("tree.png"), "--trace", dir_.file("tree.trace")})
                .status,
            0);
  for (const std::string& name : standardOutputNames()) {
    const ProgramRun trace = runIntoPipe({"--seed", "1", "--trace", name});
    EXPECT_EQ(trace.status, 0) << name << ": " << trace.err;
    EXPECT_TRUE(trace.out == readFile(dir_.file("tree.trace"))) << name;
    const ProgramRun png = runIntoPipe({"--seed", "1", "--png", name});
    EXPECT_EQ(png.status, 0) << name << ": " << png.err;
    EXPECT_TRUE(png.out == readFile(dir_.file("tree.png"))) << name;
  }
}

// "--uniforms -" reads standard input, as far as it goes; with nothing there,
// the message names it so.
TEST_F(StandardOutput, UniformsComeFromStandardInputForADash) {
  const std::string fixture = std::string(TILVERA_RENDER_FIXTURES) + "/two-trees.uniforms";
  ASSERT_EQ(
      runProgram({"--uniforms", fixture, "--trees", "2", "--trace", dir_.file("from-file")}).status,
      0);
  const int in = ::open(fixture.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int waitStatus = waitForProgram(
      startProgramOn({"--uniforms", "-", "--trees", "2", "--trace", dir_.file("from-stdin")}, in,
                     out, streams_.file("err")));
  ::close(in);
  EXPECT_TRUE(WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0)
      << readFile(streams_.file("err"));
  EXPECT_TRUE(readFile(dir_.file("from-stdin")) == readFile(dir_.file("from-file")));

  const ProgramRun empty = runOn({"--uniforms", "-", "--png", dir_.file("none.png")}, out);
  ::close(out);
  expectRefused(empty, "tilvera-render: standard input: holds no numbers");
  EXPECT_FALSE(std::filesystem::exists(dir_.file("none.png")));
}

// Numbers typed at a terminal, and the trace shown on it: standard input and
// output are one file, but the numbers are read to their end before anything
// is written, so nothing is replaced. A socket stands in for the terminal.
TEST_F(StandardOutput, UniformsReadFromTheFileTheOutputGoesToAreNoSharedFile) {
  const std::string fixture = std::string(TILVERA_RENDER_FIXTURES) + "/two-trees.uniforms";
  ASSERT_EQ(runProgram({"--uniforms", fixture, "--trees", "2", "--trace", dir_.file("tree.trace")})
                .status,
            0);
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  const pid_t pid = startProgramOn({"--uniforms", "-", "--trees", "2", "--trace", "-"}, ends[1],
                                   ends[1], streams_.file("err"));
  ::close(ends[1]);
  const std::string numbers = readFile(fixture);
  ASSERT_EQ(::write(ends[0], numbers.data(), numbers.size()), static_cast<ssize_t>(numbers.size()));
  ::shutdown(ends[0], SHUT_WR);  // the end of the numbers, as a typed ^D
  std::string received;
  char buffer[65536];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  ::close(ends[0]);
  const ProgramRun run = endedRun(waitForProgram(pid), "", streams_.file("err"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(received == readFile(dir_.file("tree.trace")))
      << "got " << received.size() << " bytes: " << received.substr(0, 60);
}

// Opened for reading and writing (`1<>file`), the descriptor stands at the
// start of what the file holds: the output goes over it from there, the rest
// of the file stays, and nothing is appended after it.
TEST_F(StandardOutput, AFileOpenedForReadingAndWritingIsWrittenWhereTheDescriptorStands) {
  const std::string trace = (runProgram({"--seed", "1", "--trace", dir_.file("tree.trace")}),
                             readFile(dir_.file("tree.trace")));
  const std::string old(100 << 10, 'x');  // longer than the trace
  const std::string file = dir_.write("file", old);
  for (const std::string name : {"-", "/dev/stdout", "/dev/fd/1"}) {
    writeFile(file, old);
    const int out = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    const ProgramRun run = runOn({"--seed", "1", "--trace", name}, out);
    ::close(out);
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    EXPECT_TRUE(readFile(file) == trace + old.substr(trace.size()))
        << name << ": " << readFile(file).substr(0, 60);
  }
}

TEST_F(StandardOutput, AFileItLeadsToGrowsWhereTheShellLeftIt) {
  const std::string trace = (runProgram({"--seed", "1", "--trace", dir_.file("tree.trace")}),
                             readFile(dir_.file("tree.trace")));
  const std::string log = dir_.write("log", "earlier line\n");
  struct stat before {};
  ASSERT_EQ(::stat(log.c_str(), &before), 0);
  for (const std::string& name : standardOutputNames()) {
    const int out = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const ProgramRun run = runOn({"--seed", "1", "--trace", name}, out);
    ::write(out, "later line\n", 11);  // the shell goes on writing after it
    ::close(out);
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    const std::string content = readFile(log);
    EXPECT_TRUE(content == "earlier line\n" + trace + "later line\n")
        << name << ": " << content.substr(0, 60);
    writeFile(log, "earlier line\n");
    struct stat after {};
    ASSERT_EQ(::stat(log.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << name << ": the file was replaced";
  }
  EXPECT_EQ(dir_.entries(), (std::set<std::string>{"log", "tree.trace"}));
}

// Standard error named by path is one of the program's own descriptors as
// well: written through it, not replaced by a new file where it leads.
TEST_F(StandardOutput, StandardErrorNamedByPathIsWrittenThroughItsDescriptor) {
  ASSERT_EQ(runProgram({"--seed", "1", "--trace", dir_.file("tree.trace")}).status, 0);
  const std::string err = dir_.write("err", "");
  struct stat before {};
  ASSERT_EQ(::stat(err.c_str(), &before), 0);
  const int waitStatus = waitForProgram(
      startProgram({"--seed", "1", "--trace", "/dev/stderr"}, streams_.file("out"), err));
  EXPECT_TRUE(WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0);
  EXPECT_TRUE(readFile(err) == readFile(dir_.file("tree.trace")));
  struct stat after {};
  ASSERT_EQ(::stat(err.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
  EXPECT_EQ(dir_.entries(), (std::set<std::string>{"err", "tree.trace"}));
}

// `tilvera-render --png tree.png --trace /dev/stdout | head -1`: the reader
// stops, and the run ends without leaving the unfinished picture behind, under
// a hidden temporary name or its own.
TEST_F(StandardOutput, AReaderThatStopsEarlyLeavesNoOutputBehind) {
  for (const bool pipeSignalIgnored : {false, true}) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);  // the reader has already gone
    // The program inherits the disposition, as it would from a shell.
    const auto previous = std::signal(SIGPIPE, pipeSignalIgnored ? SIG_IGN : SIG_DFL);
    const ProgramRun run = runOn(
        {"--seed", "5", "--trees", "50", "--png", dir_.file("tree.png"), "--trace", "/dev/stdout"},
        ends[1]);
    std::signal(SIGPIPE, previous);
    ::close(ends[1]);
    if (pipeSignalIgnored)
      expectRefused(run, "cannot write /dev/stdout: Broken pipe");
    else
      EXPECT_EQ(run.status, -1) << "ends of SIGPIPE, as a pipeline's writer does";
    EXPECT_TRUE(dir_.entries().empty()) << "SIGPIPE ignored: " << pipeSignalIgnored;
  }
}

// The picture is complete in the stream's buffer when the trace fails to
// finish; a failed run must not deliver it through the descriptor all the same.
TEST_F(StandardOutput, AFailedRunDeliversNothingThroughIt) {
  const std::string out = dir_.write("out.png", "");
  const int fd = ::open(out.c_str(), O_WRONLY | O_CLOEXEC);
  const ProgramRun run = runOn({"--seed", "3", "--png", "/dev/stdout", "--trace", "/dev/full"}, fd);
  ::close(fd);
  expectRefused(run, "cannot write /dev/full: No space left on device");
  EXPECT_EQ(readFile(out).size(), 0u);
}

// The other way round: the picture's file fails as it is finished (here past a
// file size limit), and the trace still in its buffer must not go out. Seed 1's
// trace, some 5 KB, lies in the buffer whole when the picture fails; a trace
// larger than the buffer would have gone out in part before it.
TEST_F(StandardOutput, AFailingPictureFileKeepsBackWhatTheTraceStillHolds) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  struct rlimit size {};
  ::getrlimit(RLIMIT_FSIZE, &size);
  const struct rlimit limited = {4 * 1024, size.rlim_max};  // far below the picture
  ::setrlimit(RLIMIT_FSIZE, &limited);                      // the program inherits it
  const pid_t pid =
      startProgramOn({"--seed", "1", "--trace", "/dev/stdout", "--png", dir_.file("tree.png")}, in,
                     ends[1], streams_.file("err"));
  ::setrlimit(RLIMIT_FSIZE, &size);
  ::close(in);
  ::close(ends[1]);
  std::string received;
  char buffer[65536];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  ::close(ends[0]);
  const ProgramRun run = endedRun(waitForProgram(pid), "", streams_.file("err"));
  expectRefused(run, "cannot write " + dir_.file("tree.png") + ": File too large");
  EXPECT_EQ(received.size(), 0u) << received.substr(0, 60);
  EXPECT_TRUE(dir_.entries().empty());
}

TEST_F(StandardOutput, ADescriptorThatCannotBeWrittenIsRefusedBeforeAnyTree) {
  // Standard output open only for reading (`1<file`), by any spelling of its
  // name: opened anew for writing, the file it reads would be truncated.
  const std::string earlier = "precious input\n";
  const std::string log = dir_.write("log", earlier);
  for (const std::string name :
       {"/dev/stdout", "/dev/./fd/1", "//dev/fd/1", "/dev/fd/../fd/1", "/proc/thread-self/fd/1"}) {
    const int readOnly = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    const ProgramRun run =
        runOn({"--uniforms", numbersForNoTree(streams_), "--trace", name}, readOnly);
    ::close(readOnly);
    expectRefused(run, "cannot write " + name + ": Bad file descriptor");
    EXPECT_TRUE(readFile(log) == earlier) << name << ": " << readFile(log).substr(0, 60);
  }
  // A descriptor the program was not given at all.
  const int out = ::open(log.c_str(), O_WRONLY | O_CLOEXEC);
  expectRefused(runOn({"--uniforms", numbersForNoTree(streams_), "--png", "/dev/fd/9"}, out),
                "cannot write /dev/fd/9: Bad file descriptor");
  // Nor one it was not given whose number the other output's temporary takes:
  // the trace would end up inside the picture.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_addclose(&actions, 3);
  posix_spawn_file_actions_addopen(&actions, 2, streams_.file("err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int waitStatus =
      waitForProgram(spawnProgram({"--uniforms", numbersForNoTree(streams_), "--png",
                                   dir_.file("tree.png"), "--trace", "/dev/fd/3"},
                                  actions));
  ::close(out);
  EXPECT_TRUE(WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 2);
  EXPECT_EQ(readFile(streams_.file("err")),
            "tilvera-render: cannot write /dev/fd/3: Bad file descriptor\n");
  EXPECT_EQ(dir_.entries(), std::set<std::string>{"log"});
  EXPECT_TRUE(readFile(log) == earlier) << readFile(log).substr(0, 60);
}

// A picture is never sent to a terminal, whichever name leads there: its bytes
// would garble the screen, and could switch the terminal into another mode.
// Refused before any tree, with nothing shown. Text may go there: the trace.
TEST_F(StandardOutput, APictureIsNotSentToATerminal) {
  struct Terminal {
    int control = -1, side = -1;  // what a terminal emulator holds, and what a shell is given
    std::string path;
  };
  const auto openTerminal = [] {
    Terminal t;
    t.control = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (t.control < 0 || ::grantpt(t.control) != 0 || ::unlockpt(t.control) != 0)
      throw std::runtime_error("no pseudo-terminal");
    t.path = ::ptsname(t.control);
    t.side = ::open(t.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (t.side < 0 || ::tcgetattr(t.side, &raw) != 0) throw std::runtime_error("no terminal side");
    ::cfmakeraw(&raw);  // shown as written: no newline turned into two bytes
    ::tcsetattr(t.side, TCSANOW, &raw);
    return t;
  };
  // All that reached the screen once the program has ended.
  const auto shown = [](const Terminal& t) {
    std::string text;
    char buffer[65536];
    pollfd waiting{t.control, POLLIN, 0};
    while (::poll(&waiting, 1, 0) == 1 && (waiting.revents & POLLIN) != 0) {
      const ssize_t n = ::read(t.control, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  };

  const Terminal screen = openTerminal();
  struct Case {
    std::string png, named;
  };
  for (const Case& c :
       {Case{"-", "standard output"}, Case{"/dev/stdout", "/dev/stdout"},
        Case{"/proc/self/fd/1", "/proc/self/fd/1"}, Case{screen.path, screen.path}}) {
    const ProgramRun run = runOn({"--uniforms", numbersForNoTree(streams_), "--png", c.png,
                                  "--trace", dir_.file("tree.trace")},
                                 screen.side);
    expectRefused(run, "cannot write " + c.named + ": a picture is not written to a terminal");
    const std::string onScreen = shown(screen);
    EXPECT_TRUE(onScreen.empty()) << c.png << ": " << onScreen.size() << " bytes shown";
    EXPECT_TRUE(dir_.entries().empty()) << c.png;
  }
  ::close(screen.side);
  ::close(screen.control);

  // The trace is text, shown as the trees are drawn: read while it comes, or
  // the terminal's small buffer would hold the run up.
  ASSERT_EQ(runProgram({"--seed", "1", "--trace", dir_.file("tree.trace")}).status, 0);
  const Terminal text = openTerminal();
  std::string received;
  const ProgramRun run = runOn({"--seed", "1", "--trace", "-"}, text.side, [&] {
    ::close(text.side);  // the program's copy is then the only one: read to its end
    char buffer[65536];
    for (ssize_t n; (n = ::read(text.control, buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
  });
  ::close(text.control);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(received == readFile(dir_.file("tree.trace"))) << received.substr(0, 60);
}

// Where /dev has no links to the standard descriptors (a minimal container or
// chroot), /dev/stdout, /dev/stderr and /dev/stdin are still the program's own
// descriptors by name: taken as paths, they would become regular files in /dev.
TEST_F(StandardOutput, ItsDescriptorsAreKnownByNameWhereDevHasNoLinksToThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may mount a /dev of its own";
  ASSERT_EQ(runProgram({"--seed", "1", "--trace", dir_.file("tree.trace")}).status, 0);
  const std::string input = dir_.write("input", "");
  struct Case {
    std::string name;
    int status;
    std::string out, err;
  };
  const std::vector<Case> cases = {
      {"/dev/stdout", 0, readFile(dir_.file("tree.trace")), ""},
      {"/dev/stderr", 0, "", readFile(dir_.file("tree.trace"))},
      {"/dev/stdin", 2, "", "tilvera-render: cannot write /dev/stdin: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    const int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    const int out =
        ::open(streams_.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // A mount namespace of its own, private so that nothing mounted reaches
      // the test's, with a /dev that holds the null device alone.
      if (::unshare(CLONE_NEWNS) != 0 ||
          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("none", "/dev", "tmpfs", 0, "mode=755") != 0 ||
          ::mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3)) != 0)
        ::_exit(125);
      const int waitStatus = waitForProgram(
          startProgramOn({"--seed", "1", "--trace", c.name}, in, out, streams_.file("err")));
      std::string left;
      for (const auto& entry : std::filesystem::directory_iterator("/dev"))
        left += entry.path().filename().string() + "\n";
      writeFile(streams_.file("dev"), left);
      ::_exit(WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 126);
    }
    ::close(in);
    ::close(out);
    const int waitStatus = waitForProgram(pid);
    ASSERT_TRUE(WIFEXITED(waitStatus)) << c.name;
    if (WEXITSTATUS(waitStatus) == 125) GTEST_SKIP() << "mounting is not permitted here";
    EXPECT_EQ(WEXITSTATUS(waitStatus), c.status) << c.name;
    EXPECT_TRUE(readFile(streams_.file("out")) == c.out) << c.name;
    EXPECT_EQ(readFile(streams_.file("err")), c.err) << c.name;
    EXPECT_EQ(readFile(streams_.file("dev")), "null\n") << c.name;
  }
}

// Another process's descriptor on the file standard output leads to (the
// shell's own /proc/$$/fd/1) is written through the program's standard
// output, where the shell left it, not replaced.
TEST_F(StandardOutput, AnotherProcesssDescriptorOnTheSameFileIsWrittenThrough) {
  ASSERT_EQ(runProgram({"--seed", "1", "--trace", dir_.file("tree.trace")}).status, 0);
  const std::string log = dir_.write("log", "earlier line\n");
  const int out = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  const std::string name = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(out);
  const ProgramRun run = runOn({"--seed", "1", "--trace", name}, out);
  ::write(out, "later line\n", 11);
  ::close(out);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(readFile(log) ==
              "earlier line\n" + readFile(dir_.file("tree.trace")) + "later line\n");
  EXPECT_EQ(dir_.entries(), (std::set<std::string>{"log", "tree.trace"}));
}

// Another process's descriptor the program inherited under the same number is
// the one written through, with that descriptor's own append mode: its
// standard output on the same file, open for writing at the start, would
// write over what is already there.
TEST_F(StandardOutput, AnotherProcesssDescriptorItInheritedIsWrittenThroughThatNumber) {
  ASSERT_EQ(runProgram({"--seed", "1", "--trace", dir_.file("tree.trace")}).status, 0);
  const std::string log = dir_.write("log", "old\n");
  const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND);  // no O_CLOEXEC: inherited
  const int out = ::open(log.c_str(), O_RDWR | O_CLOEXEC);
  const std::string name =
      "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(appending);
  const ProgramRun run = runOn({"--seed", "1", "--trace", name}, out);
  ::close(out);
  ::close(appending);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(readFile(log) == "old\n" + readFile(dir_.file("tree.trace")))
      << readFile(log).substr(0, 60);
}

// Another process's descriptor on a file or pipe the program has no descriptor
// on itself (here the test's own, not inherited) is opened through it, as a
// shell's `>` would open the name: the file truncated but kept, the same inode
// that process goes on writing to; the pipe written, though it has no path.
TEST_F(StandardOutput, AnotherProcesssDescriptorOnAFileOfItsOwnIsOpenedThroughIt) {
  ASSERT_EQ(runProgram({"--seed", "1", "--trace", dir_.file("tree.trace")}).status, 0);
  const std::string trace = readFile(dir_.file("tree.trace"));
  const auto nameOf = [](int fd) {
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
  };
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);

  const std::string held = dir_.write("held", std::string(100 << 10, 'x'));
  struct stat before {};
  ASSERT_EQ(::stat(held.c_str(), &before), 0);
  const int file = ::open(held.c_str(), O_WRONLY | O_CLOEXEC);
  const ProgramRun toFile = runOn({"--seed", "1", "--trace", nameOf(file)}, null);
  ::close(file);
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_TRUE(readFile(held) == trace) << "the file holds " << readFile(held).size() << " bytes";
  struct stat after {};
  ASSERT_EQ(::stat(held.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";

  // Seed 1's trace, some 5 KB, fits the pipe: read once the run has ended.
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const ProgramRun toPipe = runOn({"--seed", "1", "--trace", nameOf(ends[1])}, null);
  ::close(ends[1]);
  std::string received;
  char buffer[65536];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  ::close(ends[0]);
  ::close(null);
  EXPECT_EQ(toPipe.status, 0) << toPipe.err;
  EXPECT_TRUE(received == trace) << "the pipe got " << received.size() << " bytes";
  EXPECT_EQ(dir_.entries(), (std::set<std::string>{"held", "tree.trace"}));
}

// The program's own descriptor on that file, when it may only read it (the
// file is its standard input), cannot carry the output: the file is opened
// through the other process's name instead, as when the program has none.
TEST_F(StandardOutput, AnotherProcesssDescriptorOnTheFileItReadsIsOpenedThroughIt) {
  ASSERT_EQ(runProgram({"--seed", "1", "--trace", dir_.file("tree.trace")}).status, 0);
  const std::string held = dir_.write("held", "old content\n");
  const int writing = ::open(held.c_str(), O_WRONLY | O_CLOEXEC);
  const int reading = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const std::string name = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(writing);
  const pid_t pid =
      startProgramOn({"--seed", "1", "--trace", name}, reading, null, streams_.file("err"));
  const ProgramRun run = endedRun(waitForProgram(pid), "", streams_.file("err"));
  for (const int fd : {writing, reading, null}) ::close(fd);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(readFile(held) == readFile(dir_.file("tree.trace"))) << readFile(held).substr(0, 60);
}

// Descriptors past those noted at the start (a shell's `exec 1027>file`) are
// taken as open, each by its own number, and written through.
// 1024 is the first number beyond those the program notes as open at its
// start; 1027 lies well beyond them.
TEST_F(StandardOutput, AHighDescriptorItWasGivenIsWrittenThrough) {
  struct rlimit files {};
  ::getrlimit(RLIMIT_NOFILE, &files);
  if (files.rlim_cur <= 1027) GTEST_SKIP() << "no descriptor 1027 under this limit";
  ASSERT_EQ(runProgram({"--seed", "1", "--trace", dir_.file("tree.trace")}).status, 0);
  for (const int high : {1024, 1027}) {
    const std::string log = dir_.write("log", "earlier line\n");
    const int out = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, high);
    // Closed: no low number with which the high one might be confused may answer for it.
    posix_spawn_file_actions_addclose(&actions, 3);
    posix_spawn_file_actions_addopen(&actions, 1, streams_.file("out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, streams_.file("err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string named = "/dev/fd/" + std::to_string(high);
    const ProgramRun run =
        endedRun(waitForProgram(spawnProgram({"--seed", "1", "--trace", named}, actions)), "",
                 streams_.file("err"));
    ::close(out);
    EXPECT_EQ(run.status, 0) << named << ": " << run.err;
    EXPECT_TRUE(readFile(log) == "earlier line\n" + readFile(dir_.file("tree.trace")))
        << named << ": " << readFile(log).substr(0, 60);
  }
}

}  // namespace
}  // namespace tilvera::testing
