// Lines wholly on the image take a walk of their own (no clipping, a
// fixed-point reciprocal for the minor axis); here they are held to the
// Bresenham line walked the plain way, on images large enough for every
// length that walk treats differently.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>

#include "PixelProbe.h"
#include "ReferenceLine.h"
#include "platform/PixelLine.h"

namespace tilvera {
namespace {

using testing::paintedPixels;
using testing::PixelSet;

constexpr Colour ink = 0x00FF00;

PixelSet bresenham(long x1, long y1, long x2, long y2) {
  PixelSet pixels;
  testing::walkReferenceLine(x1, y1, x2, y2, [&](long x, long y) {
    pixels.insert({static_cast<int>(x), static_cast<int>(y)});
  });
  return pixels;
}

PixelSet painted(Image& image, int x1, int y1, int x2, int y2) {
  image.fill(0);
  paintLine(image, x1, y1, x2, y2, ink);
  return paintedPixels(image);
}

void expectBresenham(Image& image, int x1, int y1, int x2, int y2) {
  ASSERT_EQ(painted(image, x1, y1, x2, y2), bresenham(x1, y1, x2, y2))
      << x1 << "," << y1 << " to " << x2 << "," << y2;
}

// A line `length` long with a `rise`, in each of the eight ways it can lie:
// shallow on an image `length + 1` wide, steep on one as tall, each of its two
// slopes walked from either end.
void expectBresenhamEveryWayRound(Image& wide, Image& tall, int length, int rise) {
  const int ends[][4] = {
      {0, 0, length, rise}, {length, rise, 0, 0}, {0, rise, length, 0}, {length, 0, 0, rise}};
  for (const auto& [x1, y1, x2, y2] : ends) {
    expectBresenham(wide, x1, y1, x2, y2);
    expectBresenham(tall, y1, x1, y2, x2);
  }
}

// Lengths either side of the tabled reciprocals (64) and of the longest line
// the reciprocal serves exactly (4096), every way round, with rises that put
// ties on the line.
TEST(LineWalk, LongLinesOnTheImageAreExactlyBresenham) {
  Image wide(4200, 40), tall(40, 4200);
  for (int length : {1, 2, 3, 62, 63, 64, 65, 127, 128, 1000, 4094, 4095, 4096, 4097, 4199}) {
    for (int rise : {0, 1, 3, 20, 39}) {
      if (rise <= length) expectBresenhamEveryWayRound(wide, tall, length, rise);
    }
  }
}

// The fixed-point reciprocal is exact only up to a length; beyond it the lines
// are walked another way. On an image 40 pixels high the first line that the
// reciprocal would get wrong is 86031 long with a rise of 38 (one step, near
// its end, a pixel off): it must still be exactly Bresenham, every way round.
TEST(LineWalk, LinesTooLongForTheReciprocalAreExactlyBresenham) {
  constexpr int length = 86031, rise = 38;
  Image wide(length + 1, 40), tall(40, length + 1);
  expectBresenhamEveryWayRound(wide, tall, length, rise);
}

// Nor is the reciprocal exact for every length up to that one: the shortest
// line it gets wrong is 6552 long with a rise of 6461, walked from its higher
// end (one step a pixel off). Every length below it the reciprocal serves
// exactly, whatever the rise, so this line tells a sound limit from one too high.
TEST(LineWalk, TheShortestLineTheReciprocalWouldGetWrongIsExactlyBresenham) {
  constexpr int length = 6552, rise = 6461;
  Image wide(length + 1, rise + 1), tall(rise + 1, length + 1);
  expectBresenhamEveryWayRound(wide, tall, length, rise);
}

// The lines of one or two pixels that make up most of many trees, every way
// round, at the corners and edges of the image as well as inside it.
TEST(LineWalk, LinesOfOneOrTwoPixelsPaintExactlyTheirEnds) {
  Image image(9, 7);
  for (int y1 = 0; y1 < 7; y1 += 3) {
    for (int x1 = 0; x1 < 9; x1 += 4) {
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (!image.contains(x1 + dx, y1 + dy)) continue;
          expectBresenham(image, x1, y1, x1 + dx, y1 + dy);
        }
      }
    }
  }
}

TEST(LineWalk, RandomLinesOnALargeImageAreExactlyBresenham) {
  Image image(1000, 1000);
  std::mt19937 random(17);
  std::uniform_int_distribution<int> anywhere(0, 999), near(-12, 12);
  for (int n = 0; n < 150; ++n) {
    const int x1 = anywhere(random), y1 = anywhere(random);
    expectBresenham(image, x1, y1, anywhere(random), anywhere(random));
    // Short lines, as a tree draws them by the thousand.
    const int x2 = std::clamp(x1 + near(random), 0, 999),
              y2 = std::clamp(y1 + near(random), 0, 999);
    expectBresenham(image, x1, y1, x2, y2);
  }
}

}  // namespace
}  // namespace tilvera
