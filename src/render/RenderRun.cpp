#include "render/RenderRun.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <optional>
#include <string>

#include "platform/PngFile.h"
#include "render/HeadlessPlatform.h"
#include "render/ListedRandom.h"
#include "render/OutputFile.h"
#include "render/PathNames.h"
#include "render/RenderError.h"
#include "render/SeededTrees.h"
#include "render/UniformsFile.h"
#include "shell/Module1.h"

namespace tilvera {

namespace {

// Start-up once, then one turn of the cycle per tree. Tree k reads the seed
// N + k - 1 from the clock (it wraps modulo 2^64, as the clock's reading would).
// A trace that cannot be written stops the drawing after the tree it failed in,
// rather than after every tree asked for; finishing the trace then reports it.
void drawTrees(const RenderOptions& options, HeadlessPlatform& platform) {
  SeededTrees trees(platform.ports(), platform.seedClock());
  TraceWriter* const trace = platform.trace();
  for (std::uint64_t tree = 1; tree <= options.trees && !(trace && trace->failed()); ++tree) {
    if (trace) trace->tree(tree);
    try {
      trees.draw(options.seed.value_or(0) + (tree - 1));
    } catch (const RenderError& error) {
      throw RenderError(std::string(error.what()) + "; tree " + std::to_string(tree) +
                        " needed more");
    }
  }
}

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

// An output renamed over another file, or over the uniforms file it was drawn
// from, would silently replace it. A uniforms source that is no regular file
// (a pipe, a terminal) is read to its end first and cannot be replaced.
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

void writeImage(const Image& image, OutputFile& png) {
  std::string error;
  if (!writePng(image, png.stream(), &error))
    throw RenderError("cannot write " + png.target() + ": " + error);
}

// Preparing an output that goes to a temporary file (finishing it, and claiming
// the room of a file overwritten in place) delivers nothing, so those come
// first: should one of them fail, what an output written through a descriptor
// still holds is kept back. Then the trace before the picture: the trace has
// mostly gone out while the trees were drawn, but the picture is still whole in
// its buffer, and a failing trace keeps all of it back.
void prepareOutputs(std::optional<OutputFile>& png, std::optional<OutputFile>& trace) {
  OutputFile* const inOrder[] = {trace ? &*trace : nullptr, png ? &*png : nullptr};
  for (const bool writesThrough : {false, true}) {
    for (OutputFile* output : inOrder)
      if (output != nullptr && output->writesThrough() == writesThrough) output->prepare();
  }
}

}  // namespace

void runRender(const RenderOptions& options, std::FILE* diagnostics) {
  std::optional<ListedRandom> listed;
  if (!options.uniformsPath.empty())
    listed.emplace(readUniformsFile(options.uniformsPath),
                   uniformsSourceName(options.uniformsPath));
  refuseSharedFiles(options);
  std::optional<OutputFile> png, trace;
  if (!options.pngPath.empty()) png.emplace(options.pngPath);
  if (!options.tracePath.empty()) trace.emplace(options.tracePath);

  HeadlessPlatform platform(options, listed ? &*listed : nullptr, trace ? &*trace : nullptr,
                            diagnostics);
  drawTrees(options, platform);

  if (png) writeImage(platform.image(), *png);
  prepareOutputs(png, trace);
  publishTogether({trace ? &*trace : nullptr, png ? &*png : nullptr});
}

}  // namespace tilvera
