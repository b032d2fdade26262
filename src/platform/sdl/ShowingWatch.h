#pragma once

#include <signal.h>

struct SDL_Window;

namespace tilvera {

// Watches over the moment the window is shown, while alive. SDL 2.26 under
// Wayland then waits for the compositor's first word in a loop that never
// ends, at a full core, if the compositor dies at that moment; its own SIGINT
// and SIGTERM handlers only queue an event nobody reads then. So, meanwhile:
// - SIGINT and SIGTERM end the program at once with exit status 0, as they
//   would end it at the next level once it draws;
// - a few times a second the Wayland connection is looked at, and once the
//   compositor has hung up the program ends with "tilvera: lost the display"
//   and exit status 1, as it does when that happens later.
// Afterwards the handlers in place before (SDL's) and no timer are back.
class ShowingWatch {
 public:
  explicit ShowingWatch(SDL_Window* window);
  ~ShowingWatch();
  ShowingWatch(const ShowingWatch&) = delete;
  ShowingWatch& operator=(const ShowingWatch&) = delete;

 private:
  struct sigaction interruptBefore_ {};
  struct sigaction terminateBefore_ {};
  struct sigaction alarmBefore_ {};
  bool watchingConnection_ = false;
};

}  // namespace tilvera
