#pragma once

struct SDL_Window;

namespace tilvera {

// SDL marks the start of every X11 window as chosen by the user (USPosition),
// so a window manager leaves it where SDL centred it instead of placing it as
// it places any new window, and a second Tilvera opens exactly over the first.
// Clearing that mark hands the placement back to the window manager; with
// none, the window stays where it was made. A position the program asked for
// (PPosition) is left alone: without one, some window managers (twm) would
// have the user place the window by hand.
// Does nothing off X11. Called before the window is shown, when it has no
// place of its own to keep.
void leavePlacementToX11WindowManager(SDL_Window* window);

}  // namespace tilvera
