#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <optional>

namespace tilvera {

// The window system's own handles behind an SDL window, where the window is
// one of `subsystem`'s; none for a null window, one SDL cannot describe, or
// one of another window system.
std::optional<SDL_SysWMinfo> nativeWindowInfo(SDL_Window* window, SDL_SYSWM_TYPE subsystem);

}  // namespace tilvera
