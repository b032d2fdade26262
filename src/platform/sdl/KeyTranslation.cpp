#include "platform/sdl/KeyTranslation.h"

#include <cstddef>
#include <string_view>

#include "platform/Utf8.h"

namespace tilvera {

namespace {

bool isControlCharacter(char32_t c) {
  return c < 0x20 || c == 0x7F;
}

// An input method may commit several characters in one event. They count as
// keys typed one after another, so the last of them is the one that stays, as
// the last of several keys pressed between two polls does: a commit of "xq"
// quits. Control characters are taken from key-down events; a platform that
// also sent them as text would otherwise count the same press twice.
std::optional<char32_t> characterFromText(const SDL_TextInputEvent& text) {
  const std::string_view utf8(text.text);
  std::optional<char32_t> last;
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t c = nextCodePoint(utf8, at);
    if (!isControlCharacter(c)) last = c;
  }
  return last;
}

// The character Control with a key yields, as the X keyboard gives it: the
// letters and [ \ ] ^ _ ` @ and the space bar their ASCII control codes, and
// the digit row the terminal's old shortcuts (2 for NUL, 3 to 7 for 27 to 31,
// 8 for DEL) and / for 31. SDL sends none of these as text. Keys left out (1,
// 9, 0, punctuation) keep their own character under Control, which comes as
// text; where both come for one press, as - does for Control+Shift+- on some
// layouts, the text follows the key-down in the same batch and is the one kept.
std::optional<char32_t> controlCharacter(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<char32_t>(sym - SDLK_a + 1);
  switch (sym) {
    case SDLK_SPACE:
    case SDLK_2:
    case SDLK_BACKQUOTE:
    case SDLK_AT:
      return 0;
    case SDLK_LEFTBRACKET:
    case SDLK_3:
      return 27;
    case SDLK_BACKSLASH:
    case SDLK_4:
      return 28;
    case SDLK_RIGHTBRACKET:
    case SDLK_5:
      return 29;
    case SDLK_CARET:
    case SDLK_6:
      return 30;
    case SDLK_UNDERSCORE:
    case SDLK_MINUS:
    case SDLK_SLASH:
    case SDLK_7:
      return 31;
    case SDLK_8:
      return 127;
    default:
      return std::nullopt;
  }
}

// The key of a US keyboard in the same place. On a layout of another script
// SDL's Wayland driver names a letter key by its own letter (Control with the
// key of ф arrives as ф), where the X keyboard still gives a control
// character: the place on the keyboard decides then.
SDL_Keycode latinKeyAt(SDL_Scancode place) {
  if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z) return SDLK_a + (place - SDL_SCANCODE_A);
  switch (place) {
    case SDL_SCANCODE_2:
      return SDLK_2;
    case SDL_SCANCODE_3:
      return SDLK_3;
    case SDL_SCANCODE_4:
      return SDLK_4;
    case SDL_SCANCODE_5:
      return SDLK_5;
    case SDL_SCANCODE_6:
      return SDLK_6;
    case SDL_SCANCODE_7:
      return SDLK_7;
    case SDL_SCANCODE_8:
      return SDLK_8;
    case SDL_SCANCODE_SPACE:
      return SDLK_SPACE;
    case SDL_SCANCODE_LEFTBRACKET:
      return SDLK_LEFTBRACKET;
    case SDL_SCANCODE_RIGHTBRACKET:
      return SDLK_RIGHTBRACKET;
    case SDL_SCANCODE_BACKSLASH:
      return SDLK_BACKSLASH;
    case SDL_SCANCODE_GRAVE:
      return SDLK_BACKQUOTE;
    case SDL_SCANCODE_MINUS:
      return SDLK_MINUS;
    case SDL_SCANCODE_SLASH:
      return SDLK_SLASH;
    default:
      return SDLK_UNKNOWN;
  }
}

bool isAsciiKey(SDL_Keycode sym) {
  return sym >= 0 && sym < 0x80;
}

std::optional<char32_t> characterFromKeyDown(const SDL_Keysym& key) {
  switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return U'\r';
    case SDLK_ESCAPE:
      return 27;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return U'\t';
    default:
      break;
  }
  // With Alt as well, Control is AltGr on some keyboards and not a control key.
  const bool control = (key.mod & KMOD_CTRL) != 0;
  const bool otherModifier = (key.mod & (KMOD_ALT | KMOD_GUI | KMOD_MODE)) != 0;
  if (control && !otherModifier)
    return controlCharacter(isAsciiKey(key.sym) ? key.sym : latinKeyAt(key.scancode));
  return std::nullopt;
}

}  // namespace

std::optional<char32_t> characterFromEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_TEXTINPUT:
      return characterFromText(event.text);
    case SDL_KEYDOWN:  // repeated key-downs of a held key count as presses too
      return characterFromKeyDown(event.key.keysym);
    default:
      return std::nullopt;
  }
}

}  // namespace tilvera
