#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "platform/sdl/KeyTranslation.h"

namespace tilvera {
namespace {

SDL_Event textInput(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0,
              SDL_Scancode place = SDL_SCANCODE_UNKNOWN) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  event.key.keysym.scancode = place;
  return event;
}

SDL_Event keyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  return key(SDL_KEYDOWN, sym, mod, repeat);
}

struct Case {
  std::string what;
  SDL_Event event;
  std::optional<char32_t> yields;
};

// "Control+Q pauses, it does not quit" -> "Control_Q_pauses_it_does_not_quit"
std::string testName(const std::string& what) {
  std::string name;
  for (char c : what) {
    const bool letterOrDigit = std::isalnum(static_cast<unsigned char>(c)) != 0;
    if (letterOrDigit)
      name += c;
    else if (!name.empty() && name.back() != '_')
      name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.what;
}

class KeyTranslation : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTranslation, YieldsTheKeysCharacterOrNothing) {
  EXPECT_EQ(characterFromEvent(GetParam().event), GetParam().yields);
}

// What SDL on X11 sends for one press: a printable key gives a key-down and a
// text event, so only one of them may count; Enter, Escape, Backspace, Tab and
// Control with a letter (or [, 2, 8 ...) give a key-down alone.
INSTANTIATE_TEST_SUITE_P(
    Events, KeyTranslation,
    ::testing::Values(
        // Printable characters come from text input.
        Case{"letter as text", textInput("q"), U'q'}, Case{"capital as text", textInput("Q"), U'Q'},
        Case{"space as text", textInput(" "), U' '},
        Case{"n with tilde is one character", textInput("\xC3\xB1"), U'\u00F1'},
        Case{"euro sign, three bytes", textInput("\xE2\x82\xAC"), U'\u20AC'},
        Case{"outside the basic plane, four bytes", textInput("\xF0\x9F\x8C\xB3"), U'\U0001F333'},
        Case{"several characters at once: the last", textInput("ab"), U'b'},
        Case{"a commit ending in q quits", textInput("xq"), U'q'},
        Case{"several multi-byte characters: the last whole one", textInput("\xC3\xB1\xE2\x82\xAC"),
             U'\u20AC'},
        Case{"a control character inside a commit is passed over", textInput("a\x11"), U'a'},
        Case{"empty text", textInput(""), std::nullopt},
        // A press whose text arrives garbled is still a press.
        Case{"cut multi-byte sequence", textInput("\xC3"), U'\uFFFD'},
        Case{"control character as text is left to its key-down", textInput("\x11"), std::nullopt},
        Case{"DEL inside a commit is passed over too", textInput("a\x7F"), U'a'},
        // ... and never from their key-downs as well.
        Case{"key-down of a letter", keyDown(SDLK_q), std::nullopt},
        Case{"key-down of a shifted letter", keyDown(SDLK_q, KMOD_LSHIFT), std::nullopt},
        Case{"key-down of a digit", keyDown(SDLK_1), std::nullopt},
        Case{"key-down of the space bar", keyDown(SDLK_SPACE), std::nullopt},
        // Keys whose characters come only as key-downs.
        Case{"Enter", keyDown(SDLK_RETURN), U'\r'},
        Case{"Enter on the keypad", keyDown(SDLK_KP_ENTER), U'\r'},
        Case{"Escape", keyDown(SDLK_ESCAPE), char32_t{27}},
        Case{"Backspace", keyDown(SDLK_BACKSPACE), char32_t{8}},
        Case{"Tab", keyDown(SDLK_TAB), U'\t'},
        Case{"Control+Q pauses, it does not quit", keyDown(SDLK_q, KMOD_LCTRL), char32_t{17}},
        Case{"right Control+A", keyDown(SDLK_a, KMOD_RCTRL), char32_t{1}},
        Case{"Control+Z", keyDown(SDLK_z, KMOD_LCTRL), char32_t{26}},
        Case{"Control+Shift+Q", keyDown(SDLK_q, KMOD_LCTRL | KMOD_LSHIFT), char32_t{17}},
        Case{"Control+Q with Caps Lock", keyDown(SDLK_q, KMOD_LCTRL | KMOD_CAPS), char32_t{17}},
        // Control with the other keys the X keyboard turns into control characters.
        Case{"Control+[ is Escape", keyDown(SDLK_LEFTBRACKET, KMOD_LCTRL), char32_t{27}},
        Case{"Control+space is NUL, still a key", keyDown(SDLK_SPACE, KMOD_LCTRL), char32_t{0}},
        Case{"Control+2 is NUL", keyDown(SDLK_2, KMOD_RCTRL), char32_t{0}},
        Case{"Control+8 is DEL", keyDown(SDLK_8, KMOD_LCTRL), char32_t{127}},
        Case{"Control+slash", keyDown(SDLK_SLASH, KMOD_LCTRL), char32_t{31}},
        // Layouts that have a key of their own for ^, _ or @.
        Case{"Control+caret", keyDown(SDLK_CARET, KMOD_LCTRL), char32_t{30}},
        Case{"Control+underscore", keyDown(SDLK_UNDERSCORE, KMOD_LCTRL), char32_t{31}},
        Case{"Control+at sign", keyDown(SDLK_AT, KMOD_LCTRL), char32_t{0}},
        // Under Wayland a key of a Cyrillic layout is named by its own letter.
        Case{"Control with the key of Cyrillic ef, where A is",
             key(SDL_KEYDOWN, 0x0444, KMOD_LCTRL, 0, SDL_SCANCODE_A), char32_t{1}},
        Case{"Control with the key of Cyrillic ha, where [ is",
             key(SDL_KEYDOWN, 0x0445, KMOD_LCTRL, 0, SDL_SCANCODE_LEFTBRACKET), char32_t{27}},
        Case{"Cyrillic ef alone comes as text",
             key(SDL_KEYDOWN, 0x0444, KMOD_NONE, 0, SDL_SCANCODE_A), std::nullopt},
        Case{"Control with the key of Cyrillic e, where the quote is",
             key(SDL_KEYDOWN, 0x044D, KMOD_LCTRL, 0, SDL_SCANCODE_APOSTROPHE), std::nullopt},
        Case{"a held key repeats", keyDown(SDLK_RETURN, KMOD_NONE, 1), U'\r'},
        Case{"a held Control+Q repeats", keyDown(SDLK_q, KMOD_LCTRL, 1), char32_t{17}},
        // Keys that yield no character.
        // Control+1 keeps its own character, which comes as text.
        Case{"key-down of Control+1", keyDown(SDLK_1, KMOD_LCTRL), std::nullopt},
        Case{"Control+Alt+[", keyDown(SDLK_LEFTBRACKET, KMOD_LCTRL | KMOD_RALT), std::nullopt},
        Case{"Control+Alt+letter", keyDown(SDLK_q, KMOD_LCTRL | KMOD_LALT), std::nullopt},
        Case{"Control+Super+letter", keyDown(SDLK_q, KMOD_LCTRL | KMOD_LGUI), std::nullopt},
        Case{"Control+AltGr+letter", keyDown(SDLK_q, KMOD_LCTRL | KMOD_MODE), std::nullopt},
        Case{"arrow", keyDown(SDLK_LEFT), std::nullopt},
        Case{"function key", keyDown(SDLK_F1), std::nullopt},
        Case{"Delete", keyDown(SDLK_DELETE), std::nullopt},
        Case{"Pause", keyDown(SDLK_PAUSE), std::nullopt},
        Case{"Control+Pause", keyDown(SDLK_PAUSE, KMOD_LCTRL), std::nullopt},
        Case{"Print Screen", keyDown(SDLK_PRINTSCREEN), std::nullopt},
        Case{"Num Lock", keyDown(SDLK_NUMLOCKCLEAR, KMOD_NUM), std::nullopt},
        Case{"Scroll Lock", keyDown(SDLK_SCROLLLOCK), std::nullopt},
        Case{"Control alone", keyDown(SDLK_LCTRL, KMOD_LCTRL), std::nullopt},
        Case{"Shift alone", keyDown(SDLK_LSHIFT, KMOD_LSHIFT), std::nullopt},
        Case{"release of Enter", key(SDL_KEYUP, SDLK_RETURN), std::nullopt},
        Case{"release of Control+Q", key(SDL_KEYUP, SDLK_q, KMOD_LCTRL), std::nullopt}),
    [](const ::testing::TestParamInfo<Case>& info) { return testName(info.param.what); });

// Every key that Control turns into a control character, found the three ways
// a layout can name it: a US layout by the key's own character, a layout of
// another script (Cyrillic ef) or one with a Latin-1 letter there (a with
// ring) by the place where the key sits.
TEST(KeyTranslationOfControlKeys, EachKeyYieldsItsControlCharacterWhateverTheLayoutNamesIt) {
  struct Place {
    const char* name;
    SDL_Scancode place;
    SDL_Keycode usKey;
    char32_t yields;
  };
  const Place places[] = {
      {"A", SDL_SCANCODE_A, SDLK_a, 1},
      {"M", SDL_SCANCODE_M, SDLK_m, 13},
      {"Z", SDL_SCANCODE_Z, SDLK_z, 26},
      {"2", SDL_SCANCODE_2, SDLK_2, 0},
      {"3", SDL_SCANCODE_3, SDLK_3, 27},
      {"4", SDL_SCANCODE_4, SDLK_4, 28},
      {"5", SDL_SCANCODE_5, SDLK_5, 29},
      {"6", SDL_SCANCODE_6, SDLK_6, 30},
      {"7", SDL_SCANCODE_7, SDLK_7, 31},
      {"8", SDL_SCANCODE_8, SDLK_8, 127},
      {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, 0},
      {"[", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 27},
      {"backslash", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, 28},
      {"]", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, 29},
      {"`", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0},
      {"-", SDL_SCANCODE_MINUS, SDLK_MINUS, 31},
      {"/", SDL_SCANCODE_SLASH, SDLK_SLASH, 31},
  };
  struct Layout {
    const char* name;
    SDL_Keycode letter;  // 0: the US key itself
  };
  const Layout layouts[] = {{"US", 0}, {"Cyrillic", 0x0444}, {"Latin-1", 0x00E5}};
  for (const Place& p : places) {
    for (const Layout& layout : layouts) {
      const SDL_Keycode named = layout.letter != 0 ? layout.letter : p.usKey;
      EXPECT_EQ(characterFromEvent(key(SDL_KEYDOWN, named, KMOD_LCTRL, 0, p.place)), p.yields)
          << "Control with the key where " << p.name << " is, " << layout.name << " layout";
    }
  }
}

TEST(KeyTranslationOfOtherEvents, QuitAndWindowEventsYieldNothing) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  EXPECT_EQ(characterFromEvent(quit), std::nullopt);
  EXPECT_EQ(characterFromEvent(exposed), std::nullopt);
}

}  // namespace
}  // namespace tilvera
