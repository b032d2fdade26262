#pragma once

#include <string>

namespace tilvera {

// Starts SDL's video on a driver whose windows a person can see: the one the
// user named, or else the first of SDL's own that starts. A driver that shows
// nothing counts as no display. On failure there is nothing of SDL's left to
// shut down, and `whyNot` holds the phrase that says why: "no display (…)".
bool startVisibleVideo(std::string& whyNot);

}  // namespace tilvera
