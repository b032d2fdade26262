/*
 * Fetches SDL's native window handles, filtered by window system.
 */
#include "platform/sdl/NativeWindow.h"

namespace tilvera {

std::optional<SDL_SysWMinfo> nativeWindowInfo(SDL_Window* window, SDL_SYSWM_TYPE subsystem) {
  if (window == nullptr) return std::nullopt;
  SDL_SysWMinfo info;
  // SDL reads this version to fill the struct, so it is set first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != subsystem) return std::nullopt;
  return info;
}

}  // namespace tilvera
