#include "platform/sdl/ShowingWatch.h"

#include <poll.h>
#include <sys/time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <optional>

#include "platform/sdl/DisplayLoss.h"
#include "platform/sdl/NativeWindow.h"

namespace tilvera {

namespace {

// Set before the timer starts and cleared after it stops; read only by the
// timer's handler.
volatile sig_atomic_t watchedConnection = -1;

constexpr suseconds_t lookEveryMicroseconds = 250'000;

// Nothing is drawn yet and nothing needs closing: the window goes with the
// connection when the process ends.
void endNow(int) {
  ::_exit(0);
}

// Only poll, write and _exit here (all safe in a handler): the connection's
// own calls take a lock the interrupted code may hold. A compositor that
// ended leaves the socket hung up; a live one never shuts its writing side.
void lookAtConnection(int) {
  pollfd connection{watchedConnection, POLLRDHUP, 0};
  if (::poll(&connection, 1, 0) == 1 && (connection.revents & (POLLHUP | POLLRDHUP | POLLERR)))
    endForLostDisplay();
}

int waylandConnectionOf(SDL_Window* window) {
  const std::optional<SDL_SysWMinfo> info = nativeWindowInfo(window, SDL_SYSWM_WAYLAND);
  return info ? wl_display_get_fd(info->info.wl.display) : -1;
}

// A signal the program was started with ignored (Control+C, in a script's
// background job) stays ignored while the window is shown, as it does once
// the window is up: SDL's own handlers replace only the default action.
void endOn(int signal, const struct sigaction& ending, struct sigaction& before) {
  sigaction(signal, nullptr, &before);
  if (before.sa_handler != SIG_IGN) sigaction(signal, &ending, nullptr);
}

void setTimer(suseconds_t every) {
  itimerval timer{};
  timer.it_interval.tv_usec = every;
  timer.it_value.tv_usec = every;
  setitimer(ITIMER_REAL, &timer, nullptr);
}

}  // namespace

ShowingWatch::ShowingWatch(SDL_Window* window) {
  struct sigaction ending {};
  ending.sa_handler = endNow;
  sigemptyset(&ending.sa_mask);
  endOn(SIGINT, ending, interruptBefore_);
  endOn(SIGTERM, ending, terminateBefore_);

  const int connection = waylandConnectionOf(window);
  if (connection < 0) return;
  watchedConnection = connection;
  struct sigaction looking {};
  looking.sa_handler = lookAtConnection;
  looking.sa_flags = SA_RESTART;
  sigemptyset(&looking.sa_mask);
  sigaction(SIGALRM, &looking, &alarmBefore_);
  setTimer(lookEveryMicroseconds);
  watchingConnection_ = true;
}

ShowingWatch::~ShowingWatch() {
  if (watchingConnection_) {
    setTimer(0);
    sigaction(SIGALRM, &alarmBefore_, nullptr);
    watchedConnection = -1;
  }
  sigaction(SIGINT, &interruptBefore_, nullptr);
  sigaction(SIGTERM, &terminateBefore_, nullptr);
}

}  // namespace tilvera
