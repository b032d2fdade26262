// tilvera-render run as a program: a signal at any moment of a run leaves no
// temporary file behind, and never one output new and the other old.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <set>
#include <string>

#include "ProgramFaults.h"
#include "RenderProgram.h"

namespace tilvera::testing {
namespace {

// Whether the process has the signal ignored, or caught, as its status shows it.
bool signalMarked(pid_t pid, const std::string& field, int signalNumber) {
  const std::string status = readFile("/proc/" + std::to_string(pid) + "/status");
  const auto at = status.find("\n" + field + ":\t");
  if (at == std::string::npos) return false;
  const unsigned long long mask = std::stoull(status.substr(at + field.size() + 3), nullptr, 16);
  return (mask >> (signalNumber - 1)) & 1;
}

TEST(ProgramFaults, AnInterruptedRunLeavesNoTemporaryFileBehind) {
  // SIGQUIT and SIGXCPU dump core by default; no core file belongs in the test's directory.
  struct rlimit core {};
  ::getrlimit(RLIMIT_CORE, &core);
  const struct rlimit noCore = {0, core.rlim_max};
  ::setrlimit(RLIMIT_CORE, &noCore);
  for (const int signalNumber :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF}) {
    const ScratchDir dir, streams;
    // Both outputs, so that each temporary is one the signal must remove.
    const pid_t pid = startProgram(
        {"--seed", "1", "--trees", "1000000", "--png", dir.file("p"), "--trace", dir.file("t")},
        streams.file("out"), streams.file("err"));
    // The temporaries exist as soon as the outputs are checked, before the first tree.
    awaitTemporariesOrEnd(dir, pid, 2);
    EXPECT_EQ(dir.entries().size(), 2u) << strsignal(signalNumber);
    ::kill(pid, signalNumber);
    const int waitStatus = waitForProgram(pid);
    EXPECT_TRUE(WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == signalNumber)
        << strsignal(signalNumber);
    EXPECT_TRUE(dir.entries().empty()) << strsignal(signalNumber);
  }
  ::setrlimit(RLIMIT_CORE, &core);
}

// A signal that comes the moment a temporary is created, before the program
// has noted it as one to remove, still removes it: the signals wait until then.
// The temporary, made beside its target so that the rename stays within one
// file system, is hidden from a listing made meanwhile.
TEST(ProgramFaults, ASignalAsTheTemporaryIsCreatedLeavesNothingBehind) {
  const Preloaded signalAfterMkstemp(TILVERA_SIGNAL_AFTER_MKSTEMP);
  for (const char* option : {"--trace", "--png"}) {
    const ScratchDir dir, streams;
    const ScopedVariable folder("SIGNAL_AFTER_MKSTEMP_IN", dir.file(""));
    const ScopedVariable note("SIGNAL_AFTER_MKSTEMP_NOTE", streams.file("made"));
    const pid_t pid = startProgram({"--seed", "1", option, dir.file("out")}, streams.file("out"),
                                   streams.file("err"));
    const int waitStatus = waitForProgram(pid);
    EXPECT_TRUE(WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == SIGTERM)
        << option << ": " << readFile(streams.file("err"));
    EXPECT_TRUE(dir.entries().empty()) << option;
    const std::string made = readFile(streams.file("made"));
    EXPECT_TRUE(made.starts_with(dir.file(".out."))) << option << ": " << made;
  }
}

// A signal that comes once the trace is published and the picture not yet
// waits till both are: the run dies of it with both outputs new, never with
// one new and the other old.
TEST(ProgramFaults, ASignalBetweenTheTwoPublishesWaitsForBoth) {
  const ScratchDir reference, dir, streams;
  ASSERT_EQ(runProgram({"--seed", "1", "--png", reference.file("tree.png"), "--trace",
                        reference.file("tree.trace")})
                .status,
            0);
  const std::string png = dir.write("tree.png", "old picture"),
                    trace = dir.write("tree.trace", "old trace");
  const int waitStatus = [&] {
    const Preloaded signalAfterRename(TILVERA_SIGNAL_AFTER_RENAME);
    const ScopedVariable folder("SIGNAL_AFTER_RENAME_IN", dir.file(""));
    return waitForProgram(startProgram({"--seed", "1", "--png", png, "--trace", trace},
                                       streams.file("out"), streams.file("err")));
  }();
  EXPECT_TRUE(WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == SIGTERM)
      << readFile(streams.file("err"));
  EXPECT_TRUE(readFile(trace) == readFile(reference.file("tree.trace")));
  EXPECT_TRUE(readFile(png) == readFile(reference.file("tree.png"))) << "only the trace is new";
  EXPECT_EQ(dir.entries(), (std::set<std::string>{"tree.png", "tree.trace"}));
}

// Started under nohup, a hang-up does not end the run; a signal it was not
// told to ignore still does, and tidily.
TEST(ProgramFaults, ASignalIgnoredAtStartStaysIgnored) {
  const ScratchDir dir, streams;
  const auto previous = std::signal(SIGHUP, SIG_IGN);  // inherited, as from nohup
  const pid_t pid = startProgram({"--seed", "1", "--trees", "1000000", "--trace", dir.file("t")},
                                 streams.file("out"), streams.file("err"));
  std::signal(SIGHUP, previous);
  awaitTemporariesOrEnd(dir, pid, 1);
  EXPECT_TRUE(signalMarked(pid, "SigIgn", SIGHUP)) << "a hang-up would end a run under nohup";
  EXPECT_TRUE(signalMarked(pid, "SigCgt", SIGTERM));
  // Of two signals pending at once the lower number comes first: a run that
  // did not ignore the hang-up would die of it, not of the SIGTERM after it.
  ::kill(pid, SIGHUP);
  ::kill(pid, SIGTERM);
  const int waitStatus = waitForProgram(pid);
  EXPECT_TRUE(WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == SIGTERM);
  EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
}  // namespace tilvera::testing
