// Makes SDL's software renderer report that it waits for the display's
// refresh, as a driver does that grants the wait and then does not keep it.
// Loaded with LD_PRELOAD into a running tilvera, it passes SDL_GetRendererInfo
// on to SDL and then reports the wait granted and the renderer under another
// name than "software", which the program knows cannot wait.

#include <SDL.h>
#include <dlfcn.h>

using GetRendererInfo = int (*)(SDL_Renderer*, SDL_RendererInfo*);

extern "C" int SDL_GetRendererInfo(SDL_Renderer* renderer, SDL_RendererInfo* info) {
  static const auto next =
      reinterpret_cast<GetRendererInfo>(::dlsym(RTLD_NEXT, "SDL_GetRendererInfo"));
  const int result = next(renderer, info);
  if (result == 0 && SDL_strcmp(info->name, "software") == 0) {
    info->name = "software that claims to wait";
    info->flags |= SDL_RENDERER_PRESENTVSYNC;
  }
  return result;
}
