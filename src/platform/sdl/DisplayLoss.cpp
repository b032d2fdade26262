#include "platform/sdl/DisplayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstddef>
#include <optional>

#include "platform/sdl/NativeWindow.h"

namespace tilvera {

namespace {

// Called inside whichever Xlib call found the connection gone; Xlib allows no
// return from here.
int lostDisplay(Display*) {
  endForLostDisplay();
}

using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);

// Set and cleared on the main thread only; read inside Xlib's error dispatch,
// which runs on that thread too.
Window watchedWindow = None;
XErrorHandlerFunction handlerBefore = nullptr;

// Ends the way endForLostDisplay does, for a lost window too. Only write and
// _exit: this runs inside Xlib's handlers.
template <std::size_t size>
[[noreturn]] void endWithLine(const char (&line)[size]) {
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, size - 1);
  ::_exit(1);
}

// Xlib reports the failure of an earlier request here, possibly several
// requests later. A window that is gone shows as either of these two codes,
// depending on whether the request took it as a window or as a drawable.
int windowRequestFailed(Display* display, XErrorEvent* error) {
  const bool windowGone = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (watchedWindow != None && error->resourceid == watchedWindow && windowGone)
    endWithLine("tilvera: lost the window\n");
  return handlerBefore != nullptr ? handlerBefore(display, error) : 0;
}

}  // namespace

// SDL loads libX11 at run time; it gets the copy this program links, so the
// handler set here is the one its connection uses. The same holds for
// libwayland-client below.
void endOnLostDisplay() {
  XSetIOErrorHandler(lostDisplay);
}

void endOnLostWindow(SDL_Window* window) {
  const std::optional<SDL_SysWMinfo> info = nativeWindowInfo(window, SDL_SYSWM_X11);
  if (!info) return;
  watchedWindow = info->info.x11.window;
  // Kept for every other error: Xlib's own report, or a handler SDL set.
  XErrorHandlerFunction before = XSetErrorHandler(windowRequestFailed);
  if (before != windowRequestFailed) handlerBefore = before;
}

// Once the program closes the window itself, a late failure on it is no loss.
void stopWatchingWindow() {
  watchedWindow = None;
}

bool waylandConnectionBroken(SDL_Window* window) {
  const std::optional<SDL_SysWMinfo> info = nativeWindowInfo(window, SDL_SYSWM_WAYLAND);
  return info && wl_display_get_error(info->info.wl.display) != 0;
}

void endForLostDisplay() {
  endWithLine("tilvera: lost the display\n");
}

}  // namespace tilvera
