#include "render/PendingTemporaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace tilvera {

namespace {

// Visible to the signal handler, hence lock-free slots rather than a container.
std::array<std::atomic<const char*>, 4> pendingTemporaries{};

// The signals that end a run and take its temporaries with them. SIGPIPE too:
// a trace piped into a reader that stops early (head) ends the run that way,
// and a PNG not yet published must not stay behind.
constexpr std::array cleanupSignals{SIGINT,  SIGTERM, SIGHUP,  SIGPIPE,   SIGQUIT, SIGALRM,
                                    SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

extern "C" void removeTemporariesAndDie(int signalNumber) {
  for (auto& slot : pendingTemporaries)
    if (const char* path = slot.load()) removeTemporaryFile(path);
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

}  // namespace

void removeTemporaryFile(const char* path) {
  if (::unlink(path) == 0 || (errno != EPERM && errno != EACCES)) return;
  if (::fchownat(AT_FDCWD, path, ::geteuid(), ::getegid(), AT_SYMLINK_NOFOLLOW) == 0)
    ::unlink(path);
}

void rememberTemporary(const char* path) {
  for (auto& slot : pendingTemporaries) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, path)) return;
  }
}

void forgetTemporary(const char* path) {
  for (auto& slot : pendingTemporaries) {
    const char* expected = path;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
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
