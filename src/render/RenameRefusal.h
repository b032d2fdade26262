#pragma once

#include <string>

namespace tilvera {

// The ways a rename refuses to replace a file that may still be written: a
// mount point (EBUSY), another user's file in a sticky directory (EPERM), a
// file bound in from another file system (EXDEV).
bool replacingRefused(int error);

// What a look beforehand shows of a rename over the path that will be
// refused; anything else is found only by the rename itself.
bool renameWillBeRefused(const std::string& path);

}  // namespace tilvera
