#pragma once

#include <cstdio>
#include <string>

#include "platform/Image.h"
#include "platform/PngFile.h"

namespace tilvera::testing {

// Writes the image to a new file, as the picture's output hands the writer a
// stream; false with *error set when either the writing or the closing fails.
inline bool writePngFile(const Image& image, const std::string& path, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot create " + path;
    return false;
  }
  const bool written = writePng(image, file, error);
  if (std::fclose(file) != 0 && written) {
    *error = "cannot write " + path;
    return false;
  }
  return written;
}

}  // namespace tilvera::testing
