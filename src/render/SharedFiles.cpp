#include "render/SharedFiles.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>
#include <utility>

#include "render/PathNames.h"
#include "render/RenderError.h"

namespace tilvera {

namespace {

bool isRegularFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// /dev/null swallows any number of outputs: a run that only checks that the
// trees can be drawn and written sends both there.
bool isNullDevice(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode) &&
         status.st_rdev == makedev(1, 3);
}

}  // namespace

void refuseSharedFiles(const RenderOptions& options) {
  // A dash is looked at as the stream it names, and shown by that name.
  struct Named {
    std::string option, path, shown;
  };
  const auto named = [](const char* option, const std::string& path, const char* streamPath,
                        const char* streamName) {
    return path == "-" ? Named{option, streamPath, streamName} : Named{option, path, path};
  };
  Named uniforms = named("--uniforms", options.uniformsPath, "/dev/stdin", "standard input");
  if (!isRegularFile(uniforms.path)) uniforms.path.clear();
  const Named png = named("--png", options.pngPath, "/dev/stdout", "standard output"),
              trace = named("--trace", options.tracePath, "/dev/stdout", "standard output");
  for (const auto& [first, second] : {std::pair{uniforms, png}, {uniforms, trace}, {png, trace}}) {
    if (!first.path.empty() && !second.path.empty() && !isNullDevice(first.path) &&
        namesSameFile(first.path, second.path))
      throw RenderError(first.option + " and " + second.option + " name the same file " +
                        first.shown);
  }
}

}  // namespace tilvera
