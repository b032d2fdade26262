#include "render/PendingTemporaries.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>

namespace tilvera {

namespace {

// Visible to the signal handler, hence lock-free slots rather than a container.
std::array<std::atomic<const char*>, 4> pendingTemporaries{};
std::array<std::atomic<int>, 4> pendingDirectories{-1, -1, -1, -1};
std::array<std::atomic<int>, 4> pendingDescriptors{-1, -1, -1, -1};

// The signals that end a run and take its temporaries with them. SIGPIPE too:
// a trace piped into a reader that stops early (head) ends the run that way,
// and a PNG not yet published must not stay behind.
constexpr std::array cleanupSignals{SIGINT,  SIGTERM, SIGHUP,  SIGPIPE,   SIGQUIT, SIGALRM,
                                    SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

extern "C" void removeTemporariesAndDie(int signalNumber) {
  for (std::size_t i = 0; i < pendingTemporaries.size(); ++i)
    if (const char* name = pendingTemporaries[i].load())
      removeTemporaryFile(pendingDirectories[i].load(), name, pendingDescriptors[i].load());
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

}  // namespace

// Should the name lead to another file by then, unlinking it takes away only
// that name, as its owner could; the file taken back is always this run's own.
void removeTemporaryFile(int directory, const char* name, int fd) {
  if (::unlinkat(directory, name, 0) == 0 || errno != EPERM || fd < 0) return;
  if (::fchown(fd, ::geteuid(), ::getegid()) == 0) ::unlinkat(directory, name, 0);
}

void rememberTemporary(int directory, const char* name, int fd) {
  for (std::size_t i = 0; i < pendingTemporaries.size(); ++i) {
    const char* empty = nullptr;
    if (pendingTemporaries[i].compare_exchange_strong(empty, name)) {
      pendingDirectories[i].store(directory);
      pendingDescriptors[i].store(fd);
      return;
    }
  }
}

void forgetTemporary(const char* name) {
  for (std::size_t i = 0; i < pendingTemporaries.size(); ++i) {
    const char* expected = name;
    if (pendingTemporaries[i].compare_exchange_strong(expected, nullptr)) {
      pendingDirectories[i].store(-1);
      pendingDescriptors[i].store(-1);
      return;
    }
  }
}

CleanupSignalsHeld::CleanupSignalsHeld() {
  sigset_t held;
  ::sigemptyset(&held);
  for (int signalNumber : cleanupSignals) ::sigaddset(&held, signalNumber);
  ::sigprocmask(SIG_BLOCK, &held, &previous_);
}

CleanupSignalsHeld::~CleanupSignalsHeld() {
  ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void removeTemporaryOutputsOnSignal() {
  // A signal the program was started with ignored stays ignored: nohup's
  // SIGHUP must not end the run, and with SIGPIPE ignored the write fails and
  // says so.
  for (int signalNumber : cleanupSignals) {
    struct sigaction current {};
    if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
      continue;
    std::signal(signalNumber, removeTemporariesAndDie);
  }
  // Past a file size limit the write then fails with EFBIG and is reported
  // like any other write error, instead of the signal ending the run.
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace tilvera
