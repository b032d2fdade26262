#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/ScratchDir.h"

extern char** environ;

namespace tilvera::testing {

struct ProgramRun {
  int status = -1;  // exit status, or -1 when the program died of a signal
  std::string out;
  std::string err;
};

// Starts tilvera-render with the given arguments, without a shell, its
// standard streams set up by `actions`; returns its process id.
inline pid_t spawnProgram(const std::vector<std::string>& arguments,
                          posix_spawn_file_actions_t& actions) {
  std::vector<std::string> words{TILVERA_RENDER_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + words[0]);
  return pid;
}

// Starts tilvera-render with its standard output and error going to the given
// files; returns its process id.
inline pid_t startProgram(const std::vector<std::string>& arguments, const std::string& outPath,
                          const std::string& errPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  return spawnProgram(arguments, actions);
}

// Starts tilvera-render with its standard input and output on descriptors of
// the caller's, and its standard error going to a file.
inline pid_t startProgramOn(const std::vector<std::string>& arguments, int inFd, int outFd,
                            const std::string& errPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inFd, 0);
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  return spawnProgram(arguments, actions);
}

// Starts a program (`words`: its path and arguments) with the environment
// `envp`, its standard output and error going to the given files, once
// `prepare` has run in the child: the ids, capabilities or filters the run is
// to have, as a caller of fork would set them. A child whose preparation fails
// ends with status 127.
template <typename Prepare>
pid_t startPreparedProgram(std::vector<std::string> words, char* const* envp,
                           const std::string& outPath, const std::string& errPath,
                           Prepare prepare) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("cannot start " + words[0]);
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || !prepare()) ::_exit(127);
    ::execve(argv[0], argv.data(), envp);
    ::_exit(127);
  }
  return pid;
}

// tilvera-render so started, in the caller's environment.
template <typename Prepare>
pid_t startPreparedProgram(const std::vector<std::string>& arguments, const std::string& outPath,
                           const std::string& errPath, Prepare prepare) {
  std::vector<std::string> words{TILVERA_RENDER_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return startPreparedProgram(std::move(words), environ, outPath, errPath, prepare);
}

// Whether a started program is still running; it is left to be waited for.
inline bool stillRunning(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != pid;
}

// True once the started program has ended (it is still to be waited for),
// false if `seconds` passed first. Waits on a descriptor of the process, so a
// run that ends is seen at once; where the kernel has none, it looks every
// millisecond.
inline bool endsWithin(pid_t pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  const auto millisecondsLeft = [&deadline] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  };
  const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (process >= 0) {
    pollfd ended{process, POLLIN, 0};
    int ready = 0;
    do ready = ::poll(&ended, 1, millisecondsLeft());
    while (ready < 0 && errno == EINTR);
    ::close(process);
    return ready > 0;
  }
  for (;;) {
    if (!stillRunning(pid)) return true;
    if (millisecondsLeft() == 0) return false;
    ::usleep(1000);
  }
}

// Far past any run's time, even a sanitized one on a loaded machine. A run
// still going then has hung: it is killed, so that it neither outlives the
// test nor holds it till the test's own timeout, and the test fails saying so.
inline constexpr int hungAfterSeconds = 120;

[[noreturn]] inline void killHung(pid_t pid, const std::string& notDone) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  throw std::runtime_error("the program " + notDone + " in " + std::to_string(hungAfterSeconds) +
                           " s, and was killed");
}

// The raw wait status of a started program.
inline int waitForProgram(pid_t pid) {
  if (!endsWithin(pid, hungAfterSeconds)) killHung(pid, "had not ended");
  int waitStatus = 0;
  if (::waitpid(pid, &waitStatus, 0) != pid) throw std::runtime_error("waitpid failed");
  return waitStatus;
}

// What a program that ended with `waitStatus` left in its output files; an
// empty path is a stream the caller reads itself.
inline ProgramRun endedRun(int waitStatus, const std::string& outPath, const std::string& errPath) {
  ProgramRun run;
  run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  if (!outPath.empty()) run.out = readFile(outPath);
  if (!errPath.empty()) run.err = readFile(errPath);
  return run;
}

// Runs tilvera-render to its end; its output goes to files in a directory of
// its own, so the caller's directory stays as it was.
inline ProgramRun runProgram(const std::vector<std::string>& arguments) {
  const ScratchDir streams;
  const std::string outPath = streams.file("stdout"), errPath = streams.file("stderr");
  return endedRun(waitForProgram(startProgram(arguments, outPath, errPath)), outPath, errPath);
}

// A uniforms file, in `folder`, with too few numbers for a single tree: a run
// from it that got as far as drawing before refusing an output would fail for
// want of numbers and say so, rather than naming the output.
inline std::string numbersForNoTree(const ScratchDir& folder) {
  return folder.write("few.uniforms", "0.5\n");
}

// The lines of a text, without their newlines.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace tilvera::testing
