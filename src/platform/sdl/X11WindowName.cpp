/*
 * Decodes a UTF-8 title into one byte per character and stores it through Xlib directly, replacing
 * the property's earlier value.
 */
#include "platform/sdl/X11WindowName.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>

#include "platform/Utf8.h"
#include "platform/sdl/NativeWindow.h"

namespace tilvera {

std::string latin1Of(std::string_view utf8) {
  std::string latin1;
  // The loop has no step of its own: nextCodePoint moves `at` past what it has read.
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t c = nextCodePoint(utf8, at);
    // U+00E1 becomes the single byte 0xE1, while U+20AC is above 0xFF and becomes '?'.
    latin1 += c <= 0xFF ? static_cast<char>(static_cast<unsigned char>(c)) : '?';
  }
  return latin1;
}

void nameX11WindowInLatin1(SDL_Window* window, std::string_view utf8Title) {
  const std::optional<SDL_SysWMinfo> info = nativeWindowInfo(window, SDL_SYSWM_X11);
  if (!info) return;
  const std::string name = latin1Of(utf8Title);
  XChangeProperty(info->info.x11.display, info->info.x11.window, XA_WM_NAME, XA_STRING, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(name.data()),
                  static_cast<int>(name.size()));
}

}  // namespace tilvera
