/*
 * Reads the window's size hints, clears one flag and writes the whole set back, so that the other
 * hints survive.
 */
#include "platform/sdl/X11WindowPlacement.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>

#include "platform/sdl/NativeWindow.h"

namespace tilvera {

void leavePlacementToX11WindowManager(SDL_Window* window) {
  const std::optional<SDL_SysWMinfo> info = nativeWindowInfo(window, SDL_SYSWM_X11);
  if (!info) return;
  XSizeHints* const hints = XAllocSizeHints();
  if (hints == nullptr) return;
  long supplied = 0;
  // Zero means there were no hints to read, so nothing is written back.
  if (XGetWMNormalHints(info->info.x11.display, info->info.x11.window, hints, &supplied) != 0) {
    hints->flags &= ~USPosition;
    XSetWMNormalHints(info->info.x11.display, info->info.x11.window, hints);
  }
  XFree(hints);
}

}  // namespace tilvera
