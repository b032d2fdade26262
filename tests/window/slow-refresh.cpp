// Makes the window's display report that it refreshes 20 times a second, as a
// power-saving panel or a remote desktop does, where Xvfb reports no rate at
// all. Loaded with LD_PRELOAD into a running tilvera, it passes
// SDL_GetWindowDisplayMode on to SDL and then reports the slow rate, so that a
// test can tell pictures paced to the display from pictures paced to the
// 60 Hz the program assumes when it is told nothing.

#include <SDL.h>
#include <dlfcn.h>

using GetWindowDisplayMode = int (*)(SDL_Window*, SDL_DisplayMode*);

extern "C" int SDL_GetWindowDisplayMode(SDL_Window* window, SDL_DisplayMode* mode) {
  static const auto next =
      reinterpret_cast<GetWindowDisplayMode>(::dlsym(RTLD_NEXT, "SDL_GetWindowDisplayMode"));
  const int result = next(window, mode);
  if (result == 0) mode->refresh_rate = 20;
  return result;
}
