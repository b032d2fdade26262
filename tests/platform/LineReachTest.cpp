#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/LineReach.h"

namespace tilvera {
namespace {

// Distance from p to the line through t along (dx, dy).
double offLine(PixelPoint p, PixelPoint t, double dx, double dy) {
  return std::fabs((p.x - t.x) * dy - (p.y - t.y) * dx) / std::hypot(dx, dy);
}

// Segments through a pixel T of the image along a small direction D, one end or
// both far beyond the reach, exact powers of two away (as far as every end
// point stays exact). Each end that is moved must land within reach, on the
// segment's line (as nearly as a midpoint of the far ends can be rounded: a
// few units in the last place of their size), and within a pixel of where
// the line leaves the reach: two pixels further towards where it came from
// (in the larger of the two coordinates) is beyond the reach again. An end
// within reach is left where it was.
TEST(LineReach, FarEndsComeToWhereTheSegmentLeavesTheReach) {
  constexpr int width = 40, height = 30;
  constexpr double reach = 1000;
  std::mt19937 random(11);
  std::uniform_int_distribution<int> direction(-9, 9), insideX(0, width - 1),
      insideY(0, height - 1), power(11, 45), near(0, 3);
  int pulled = 0;
  for (int n = 0; n < 400; ++n) {
    const int dx = direction(random), dy = direction(random);
    if (dx == 0 && dy == 0) continue;
    const PixelPoint t{double(insideX(random)), double(insideY(random))};
    // Now and then one end stays near the image, a few steps along D.
    const double k1 = std::ldexp(1.0, power(random));
    const double k2 = near(random) == 0 ? 3 : std::ldexp(1.0, power(random));
    const PixelPoint farA{t.x + k1 * dx, t.y + k1 * dy}, farB{t.x - k2 * dx, t.y - k2 * dy};
    PixelPoint a = farA, b = farB;
    SCOPED_TRACE(::testing::Message() << "through " << t.x << "," << t.y << " along " << dx << ","
                                      << dy << ", k " << k1 << " and " << k2);
    ASSERT_TRUE(bringWithinReach(a, b, width, height, reach));
    for (const auto& [end, original] : {std::pair{a, farA}, std::pair{b, farB}}) {
      if (withinReach(original, width, height, reach)) {
        EXPECT_TRUE(end.x == original.x && end.y == original.y) << "an end within reach moved";
        continue;
      }
      ++pulled;
      EXPECT_TRUE(withinReach(end, width, height, reach)) << end.x << "," << end.y;
      const double size =
          std::max({std::fabs(farA.x), std::fabs(farA.y), std::fabs(farB.x), std::fabs(farB.y)});
      EXPECT_LE(offLine(end, t, dx, dy), std::ldexp(size, -50)) << end.x << "," << end.y;
      const double step = std::max(std::fabs(original.x - end.x), std::fabs(original.y - end.y));
      const PixelPoint further{end.x + 2 * (original.x - end.x) / step,
                               end.y + 2 * (original.y - end.y) / step};
      EXPECT_FALSE(withinReach(further, width, height, reach))
          << end.x << "," << end.y << " stops short of the reach";
    }
  }
  EXPECT_GT(pulled, 500);  // the cases above pull most ends, not a handful
}

}  // namespace
}  // namespace tilvera
