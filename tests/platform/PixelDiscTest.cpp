/*
 * Compares paintDisc with a plain rule worked out pixel by pixel: a pixel belongs to the disc when
 * its centre is within the radius, and to the outline when one of its four neighbours does not.
 * The parameterised test applies expectedColour to the whole image for each listed disc. Two
 * further tests cover the disc's width against its height, and radii and centres that are
 * negative, infinite, huge or not a number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "PixelProbe.h"
#include "platform/PixelDisc.h"

namespace tilvera {
namespace {

constexpr Colour background = 0x010203, outline = 0x0000FF, fill = 0xFFFFFF;
constexpr int size = 21;

struct DiscCase {
  // Becomes part of the test's name, so it must be unique and use letters, digits and underscores
  // alone.
  std::string name;
  double cx, cy, r;
};

void PrintTo(const DiscCase& c, std::ostream* out) {
  *out << "centre " << c.cx << "," << c.cy << " radius " << c.r;
}

bool inDisc(const DiscCase& c, int x, int y) {
  // The edge counts as inside: with centre (10, 10) and radius 5, pixel (13, 14) gives 9 + 16 = 25
  // and is in.
  return (x - c.cx) * (x - c.cx) + (y - c.cy) * (y - c.cy) <= c.r * c.r;
}

// What a pixel should be, judged by its centre's distance alone, with the
// neighbours taken from the plane beyond the image.
Colour expectedColour(const DiscCase& c, int x, int y) {
  if (!inDisc(c, x, y)) return background;
  const bool boundary =
      !inDisc(c, x - 1, y) || !inDisc(c, x + 1, y) || !inDisc(c, x, y - 1) || !inDisc(c, x, y + 1);
  return boundary ? outline : fill;
}

class DiscCases : public ::testing::TestWithParam<DiscCase> {};

TEST_P(DiscCases, EveryPixelIsOutlineFillOrBackgroundByItsDistance) {
  const DiscCase& c = GetParam();
  Image image(size, size, background);
  paintDisc(image, c.cx, c.cy, c.r, outline, fill);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      ASSERT_EQ(image.pixel(x, y), expectedColour(c, x, y)) << "pixel " << x << "," << y;
}

// In between_centres nothing is painted, as the nearest pixel centre is about 0.71 away. In
// zero_radius and one_pixel a single pixel is painted, as outline, since no neighbour is inside.
// In covers_the_image all is fill, the edge lying beyond even the neighbours of the border pixels.
INSTANTIATE_TEST_SUITE_P(
    Discs, DiscCases,
    ::testing::Values(
        DiscCase{"centred", 10, 10, 6}, DiscCase{"exact_radius", 10, 10, 5},
        DiscCase{"between_pixels", 9.3, 8.6, 5.7}, DiscCase{"over_top_left", 1.2, 2.4, 6.5},
        DiscCase{"over_bottom_right", 19.5, 19.25, 7}, DiscCase{"centre_off_the_left", -3, 10, 6.5},
        DiscCase{"centre_off_below", 8, 24, 5.2}, DiscCase{"covers_the_image", 10, 10, 40},
        DiscCase{"boundary_crosses_the_corner", 24, 24, 10.5}, DiscCase{"one_pixel", 10, 10, 0.4},
        DiscCase{"between_centres", 10.5, 10.5, 0.4}, DiscCase{"zero_radius", 7, 3, 0},
        DiscCase{"far_away", 500, -300, 100},
        // The top and bottom fall just past a row's centre (3.3, 16.7): rounding
        // them instead of taking the rows within would add a lone pixel there.
        DiscCase{"top_just_below_a_row", 10, 9.8, 6.5},
        DiscCase{"bottom_just_above_a_row", 10, 10.2, 6.5},
        // Far larger than any the program draws, yet their edges cross the
        // image: x 10.25 (bowed by 2.5e-8 over the rows) and y 10.75.
        DiscCase{"huge_from_the_left", -1e9 + 10.25, 10, 1e9},
        DiscCase{"huge_from_below", 3, 1e12 + 10.75, 1e12}),
    [](const auto& info) { return info.param.name; });

TEST(PixelDisc, IsAsWideAsItIsTall) {
  for (double r : {3.0, 7.4, 9.5, 12.9}) {
    Image image(31, 31);
    paintDisc(image, 15, 15, r, outline, fill);
    int left = 31, right = -1, top = 31, bottom = -1;
    for (const auto& [x, y] : testing::paintedPixels(image)) {
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
    EXPECT_EQ(right - left, bottom - top) << "radius " << r;
    // With the centre on a pixel, floor(r) pixels fit on each side: radius 7.4 spans columns 8 to
    // 22, a difference of 14.
    EXPECT_EQ(right - left, 2 * static_cast<int>(std::floor(r))) << "radius " << r;
  }
}

TEST(PixelDisc, OddInputsDrawNothingOrEverything) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A negative radius has to be caught before it is squared: (-3) * (-3) = 9 would paint a disc of
  // radius 3.
  for (const DiscCase& c :
       {DiscCase{"nan_centre", nan, 5, 3}, DiscCase{"nan_radius", 5, 5, nan},
        DiscCase{"negative", 5, 5, -3}, DiscCase{"infinite_centre", inf, 5, 3}}) {
    Image image(size, size, background);
    paintDisc(image, c.cx, c.cy, c.r, outline, fill);
    EXPECT_TRUE(testing::paintedPixels(image, background).empty()) << c.name;
  }
  // The square of 1e200 overflows to infinity, that of 1e30 does not; either way the edge is far
  // outside the image, so the pixels are all fill with no outline.
  for (double huge : {1e30, 1e200, inf}) {
    Image image(size, size, background);
    paintDisc(image, 4, 4, huge, outline, fill);
    EXPECT_EQ(testing::paintedPixels(image, fill).size(), 0u) << "radius " << huge;
  }
}

}  // namespace
}  // namespace tilvera
