#include "platform/sdl/VideoStart.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace tilvera {

namespace {

// SDL falls back to these drivers where it reaches no display; their windows
// exist but nobody can see them, so the program would run on unseen for ever.
bool showsNothing(const char* videoDriver) {
  for (const char* invisible : {"offscreen", "dummy", "evdev"}) {
    if (SDL_strcasecmp(videoDriver, invisible) == 0) return true;
  }
  return false;
}

bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Where libwayland looks for a compositor: an inherited socket, an absolute
// WAYLAND_DISPLAY, or a name inside XDG_RUNTIME_DIR.
bool waylandReachable() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  return isSet("WAYLAND_SOCKET") || isSet("XDG_RUNTIME_DIR") ||
         (display != nullptr && display[0] == '/');
}

// What SDL said of the drivers that could not start: the first one's words
// tell a refused connection from a missing extension; Wayland's are kept
// apart, for a desktop that names only a compositor.
struct VideoFailure {
  std::string first;
  std::string wayland;
};

// SDL's own order of video drivers, without those that show nothing and
// without Wayland where it cannot be reached: trying it anyway makes
// libwayland print its own complaint ahead of the program's one line.
bool startVideo(VideoFailure& failure) {
  const auto tryDriver = [&failure](std::string_view driver) {
    if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
    if (failure.first.empty()) failure.first = SDL_GetError();
    if (driver == "wayland") failure.wayland = SDL_GetError();
    return false;
  };
  // An empty SDL_VIDEODRIVER names no driver: SDL would then try every one of
  // its own, the invisible ones included.
  if (const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER); named != nullptr && *named != '\0') {
    if (SDL_strcasecmp(named, "wayland") == 0 && !waylandReachable()) {
      failure.first = failure.wayland = "XDG_RUNTIME_DIR is not set";
      return false;
    }
    return tryDriver(named);
  }
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    if (showsNothing(driver)) continue;
    if (SDL_strcasecmp(driver, "wayland") == 0 && !waylandReachable()) {
      failure.wayland = "XDG_RUNTIME_DIR is not set";
      continue;
    }
    // Over an empty SDL_VIDEODRIVER, which a plain hint would not override.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    if (tryDriver(driver)) return true;
  }
  return false;
}

std::string noDisplayReason(const VideoFailure& failure) {
  const auto detail = [](const std::string& why) { return why.empty() ? "" : ": " + why; };
  // A driver the user named is the first suspect, whatever DISPLAY says.
  if (isSet("SDL_VIDEODRIVER"))
    return std::string("no display (the video driver ") + std::getenv("SDL_VIDEODRIVER") +
           " does not start" + detail(failure.first) + ")";
  if (isSet("DISPLAY"))
    return std::string("no display (cannot connect to DISPLAY=") + std::getenv("DISPLAY") +
           detail(failure.first) + ")";
  if (isSet("WAYLAND_DISPLAY"))
    return std::string("no display (cannot connect to WAYLAND_DISPLAY=") +
           std::getenv("WAYLAND_DISPLAY") + detail(failure.wayland) + ")";
  return "no display (DISPLAY is not set)";
}

}  // namespace

bool startVisibleVideo(std::string& whyNot) {
  VideoFailure failure;
  if (!startVideo(failure)) {
    whyNot = noDisplayReason(failure);
    return false;
  }
  // A driver the user named may still be one that shows nothing. The display
  // itself may be fine, so the message names the driver, not the display.
  if (const char* driver = SDL_GetCurrentVideoDriver(); showsNothing(driver)) {
    whyNot = std::string("no display (the video driver ") + driver + " shows no window)";
    SDL_Quit();
    return false;
  }
  return true;
}

}  // namespace tilvera
