#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/Image.h"
#include "platform/PixelFill.h"

namespace tilvera {
namespace {

// Every count and alignment around the four-pixel stores: exactly the run is
// painted, nothing before or after it.
TEST(PixelFill, PaintsExactlyTheRunWhateverItsLengthAndAlignment) {
  constexpr Colour before = 0x111111, ink = 0xABCDEF;
  for (std::size_t offset = 0; offset < 4; ++offset) {
    for (std::size_t count = 0; count <= 13; ++count) {
      std::vector<Colour> pixels(offset + count + 5, before);
      fillPixels(pixels.data() + offset, count, ink);
      for (std::size_t i = 0; i < pixels.size(); ++i) {
        const bool inRun = i >= offset && i < offset + count;
        ASSERT_EQ(pixels[i], inRun ? ink : before)
            << "offset " << offset << ", count " << count << ", pixel " << i;
      }
    }
  }
}

// A negative size counts as none: the image is empty, and filling it, or
// writing a pixel to it, touches nothing, where taking -1 as a count of pixels
// would ask for some 2^64 of them.
TEST(Image, ANegativeSizeGivesAnEmptyImage) {
  const struct { int width, height; } sizes[] = {{-1, 5}, {5, -1}, {-7, -3}, {0, 4}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
    std::optional<Image> image;
    EXPECT_NO_THROW(image.emplace(size.width, size.height, 0x123456));
    if (!image) continue;
    EXPECT_GE(image->width(), 0);
    EXPECT_GE(image->height(), 0);
    EXPECT_EQ(image->width() * image->height(), 0);
    EXPECT_FALSE(image->contains(0, 0));
    image->fill(0xABCDEF);
    image->setPixel(0, 0, 0xABCDEF);
  }
}

}  // namespace
}  // namespace tilvera
