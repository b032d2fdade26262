#include "platform/sdl/X11WindowPlacement.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tilvera {

void leavePlacementToX11WindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XSizeHints* const hints = XAllocSizeHints();
  if (hints == nullptr) return;
  long supplied = 0;
  if (XGetWMNormalHints(info.info.x11.display, info.info.x11.window, hints, &supplied) != 0) {
    hints->flags &= ~USPosition;
    XSetWMNormalHints(info.info.x11.display, info.info.x11.window, hints);
  }
  XFree(hints);
}

}  // namespace tilvera
