#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/ShowingWatch.h"

namespace tilvera {
namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM};

// Stands in for SDL's handlers, which turn the signal into a quit event read
// at the end of a level.
void queueQuit(int) {}

// Asked rather than raised: a signal that reached the watch's handler would
// end the test program itself with status 0, which would pass for success.
void (*handlerOf(int signal))(int) {
  struct sigaction now {};
  sigaction(signal, nullptr, &now);
  return now.sa_handler;
}

// Puts a handler on both signals, and back whatever was there before the test.
class HandlersInPlace {
 public:
  explicit HandlersInPlace(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 2; ++i) sigaction(endingSignals[i], &action, &before_[i]);
  }
  ~HandlersInPlace() {
    for (int i = 0; i < 2; ++i) sigaction(endingSignals[i], &before_[i], nullptr);
  }

 private:
  struct sigaction before_[2]{};
};

// No window: the watch has no Wayland connection to look at, as under X11.
TEST(ShowingWatchDeathTest, EndsAtOnceOnInterruptOrTerminateWhileTheWindowIsShown) {
  for (const int signal : endingSignals) {
    EXPECT_EXIT(
        {
          const HandlersInPlace sdlHandlers(queueQuit);
          const ShowingWatch watch(nullptr);
          raise(signal);
          std::_Exit(3);  // the signal did not end it
        },
        testing::ExitedWithCode(0), "")
        << strsignal(signal);
  }
}

// Afterwards a signal must reach SDL's handlers again: left to the watch's,
// it would end the program in the middle of a level.
TEST(ShowingWatch, PutsTheHandlersFromBeforeBack) {
  const HandlersInPlace sdlHandlers(queueQuit);
  { const ShowingWatch watch(nullptr); }
  for (const int signal : endingSignals)
    EXPECT_EQ(handlerOf(signal), &queueQuit) << strsignal(signal);
}

// Control+C in a script's background job is ignored from the start, and must
// not end the program while its window is being shown either.
TEST(ShowingWatch, LeavesIgnoredSignalsIgnored) {
  const HandlersInPlace ignored(SIG_IGN);
  const ShowingWatch watch(nullptr);
  for (const int signal : endingSignals) EXPECT_EQ(handlerOf(signal), SIG_IGN) << strsignal(signal);
}

}  // namespace
}  // namespace tilvera
