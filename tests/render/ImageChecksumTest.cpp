// The images of a few fixed-seed trees, pinned by a hash of their pixels. The
// raster may be made faster, never different: a change of any pixel here must
// be a deliberate one, explained where the expected hashes are rewritten.
//
// The trees are drawn without a font, so the hashes hold the lines, the disc
// and the point, and not the glyphs of whichever face the machine offers.
//
// Real trees stay on the image, so these hashes pin the walk of lines wholly on
// it; a line cut at the image's edge (its own walk and tie rule) is pinned by
// the line tests that compare it with the same line on a larger image.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/Image.h"
#include "platform/ImageSurface.h"
#include "platform/PcgRandom.h"
#include "render/FixedSeedClock.h"
#include "render/HeadlessPump.h"
#include "render/SeededTrees.h"
#include "support/PngFileWriting.h"

namespace tilvera::testing {
namespace {

std::uint64_t fnv1a64(const Image& image) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  const Colour* pixels = image.data();
  const std::size_t count = static_cast<std::size_t>(image.width()) * image.height();
  for (std::size_t i = 0; i < count; ++i) {
    for (int byte = 0; byte < 4; ++byte)
      hash = (hash ^ ((pixels[i] >> (8 * byte)) & 0xFFu)) * 0x100000001b3u;
  }
  return hash;
}

std::string hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

// The generator as tilvera-render runs it, on an image without a font: one
// start-up, then one tree per seed.
class QuietHeadless {
 public:
  const Image& treeFor(std::uint64_t seed) {
    trees_.draw(seed);
    return image_;
  }

 private:
  Image image_{imageWidth, imageHeight};
  ImageSurface surface_{image_, nullptr};
  PcgRandom random_;
  FixedSeedClock clock_;
  HeadlessPump pump_;
  SeededTrees trees_{GeneratorPorts{surface_, random_, clock_, pump_}, clock_};
};

struct PinnedTree {
  std::uint64_t seed;
  const char* hash;
};

void PrintTo(const PinnedTree& tree, std::ostream* out) {
  *out << "seed " << tree.seed;
}

class ImageChecksum : public ::testing::TestWithParam<PinnedTree> {};

// A changed picture is kept, so that what moved can be seen.
TEST_P(ImageChecksum, TheTreeOfAFixedSeedKeepsEveryPixel) {
  QuietHeadless headless;
  const Image& image = headless.treeFor(GetParam().seed);
  const std::string hash = hex(fnv1a64(image));
  const std::string path =
      std::string(TILVERA_TEST_ACTUAL) + "/seed-" + std::to_string(GetParam().seed) + ".png";
  if (hash == GetParam().hash) {
    std::filesystem::remove(path);  // one kept from an earlier failure shows nothing now
    return;
  }
  std::filesystem::create_directories(TILVERA_TEST_ACTUAL);
  std::string error;
  const bool kept = writePngFile(image, path, &error);
  ADD_FAILURE() << "the tree of seed " << GetParam().seed << " hashes to " << hash << ", not "
                << GetParam().hash << "; "
                << (kept ? "the picture is in " + path : "it could not be kept: " + error);
}

// Hashed from the raster as it stood before it was tuned for speed. The trees
// of these seeds have 95, 4149, 22136 and 57745 lines.
INSTANTIATE_TEST_SUITE_P(FixedSeeds, ImageChecksum,
                         ::testing::Values(PinnedTree{1, "986ffc951c421039"},
                                           PinnedTree{50, "2d6f18ec3359e9b0"},
                                           PinnedTree{3, "ab9b84766c6c23cc"},
                                           PinnedTree{2, "551cbcb56f0b3adf"}));

}  // namespace
}  // namespace tilvera::testing
