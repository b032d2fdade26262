#pragma once

#include "render/RenderOptions.h"

namespace tilvera {

// An output renamed over another file, or over the uniforms file it was drawn
// from, would silently replace it: throws RenderError when two of the files a
// run names are one. A uniforms source that is no regular file (a pipe, a
// terminal) is read to its end first and cannot be replaced.
void refuseSharedFiles(const RenderOptions& options);

}  // namespace tilvera
