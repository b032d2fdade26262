#include "platform/sdl/WindowIcon.h"

#include <SDL.h>

#if defined(TILVERA_WINDOW_ICON)
// Drawn at build time from a tree of the program's own; see cmake/Install.cmake.
#include "window-icon.inc"
#endif

namespace tilvera {

void giveWindowItsIcon([[maybe_unused]] SDL_Window* window) {
#if defined(TILVERA_WINDOW_ICON)
  static_assert(sizeof windowIconPixels == 4u * windowIconSize * windowIconSize);
  // SDL copies the pixels (it keeps its own ARGB copy) and never writes them.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<unsigned char*>(windowIconPixels), windowIconSize, windowIconSize, 32,
      4 * windowIconSize, SDL_PIXELFORMAT_RGBA32);
  // Without memory for it the window keeps the window system's own icon.
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
#endif
}

}  // namespace tilvera
