#include "render/RenderRun.h"

#include <optional>
#include <string>

#include "platform/PngFile.h"
#include "render/HeadlessPlatform.h"
#include "render/ListedRandom.h"
#include "render/OutputFile.h"
#include "render/RenderError.h"
#include "render/SeededTrees.h"
#include "render/SharedFiles.h"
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
  if (!options.pngPath.empty()) {
    png.emplace(options.pngPath);
    // A picture's bytes would garble the terminal that showed them, and some of
    // them could switch it into another mode: asked for by a slip, never on purpose.
    if (png->isTerminal())
      throw RenderError("cannot write " + png->target() +
                        ": a picture is not written to a terminal");
  }
  if (!options.tracePath.empty()) trace.emplace(options.tracePath);

  HeadlessPlatform platform(options, listed ? &*listed : nullptr, trace ? &*trace : nullptr,
                            diagnostics);
  drawTrees(options, platform);

  if (png) writeImage(platform.image(), *png);
  prepareOutputs(png, trace);
  publishTogether({trace ? &*trace : nullptr, png ? &*png : nullptr});
}

}  // namespace tilvera
