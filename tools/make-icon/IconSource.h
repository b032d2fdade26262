#pragma once

#include <string>

#include "make-icon/IconArt.h"

namespace tilvera::icon {

// Writes the picture as C++ source for the window program to build in: the
// constants windowIconSize and windowIconPixels (red, green, blue, alpha, row
// by row). False with *error set when it cannot.
bool writeIconSource(const IconPicture& picture, const std::string& path, std::string* error);

}  // namespace tilvera::icon
