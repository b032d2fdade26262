#pragma once

struct SDL_Window;

namespace tilvera {

// Gives the window the program's icon (the one the launcher shows), for task
// bars and window switchers that take it from the window itself. Wayland has
// no such thing: there the compositor finds the icon through the launcher's
// name.
void giveWindowItsIcon(SDL_Window* window);

}  // namespace tilvera
