/*
 * Prints the pixels as decimal text into a C array through one buffered stream and checks for
 * write errors only at the end, so a failure can leave a partial file behind.
 */
#include "make-icon/IconSource.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tilvera::icon {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool failed(const std::string& path, int code, std::string* error) {
  *error = path + ": " + std::strerror(code);
  return false;
}

}  // namespace

bool writeIconSource(const IconPicture& picture, const std::string& path, std::string* error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "w"));
  if (!file) return failed(path, errno, error);
  std::fprintf(file.get(),
               "// Made by tilvera-make-icon from a tree of the program's own.\n"
               "constexpr int windowIconSize = %d;\n"
               "constexpr unsigned char windowIconPixels[] = {\n",
               picture.size);
  // One row of the picture a line.
  for (int y = 0; y < picture.size; ++y) {
    for (int x = 0; x < picture.size; ++x) {
      const Rgba& p = picture.at(x, y);
      // A row 2 pixels wide gives eight numbers; the comma after the very last one is legal in an
      // initializer list.
      std::fprintf(file.get(), "%d,%d,%d,%d,", p.red, p.green, p.blue, p.alpha);
    }
    std::fputc('\n', file.get());
  }
  std::fputs("};\n", file.get());
  // fclose reports what the buffered writes could not put on disk.
  std::FILE* const written = file.release();
  // The stream was released because fclose may run only once, even when it fails. EIO is used here
  // since errno may have changed after the failed write.
  if (std::ferror(written) != 0) {
    std::fclose(written);
    return failed(path, EIO, error);
  }
  if (std::fclose(written) != 0) return failed(path, errno, error);
  return true;
}

}  // namespace tilvera::icon
