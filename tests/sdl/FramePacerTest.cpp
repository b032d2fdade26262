#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/FramePacer.h"

namespace tilvera {
namespace {

constexpr std::uint64_t ms = 1'000'000;

TEST(FramePacer, TheRefreshRateSetsThePeriod) {
  EXPECT_EQ(FramePacer(60).period(), 16'666'666u);
  EXPECT_EQ(FramePacer(144).period(), 6'944'444u);
  EXPECT_EQ(FramePacer(0).period(), FramePacer(60).period()) << "an unknown rate";
  EXPECT_EQ(FramePacer(-1).period(), FramePacer(60).period());
  EXPECT_EQ(FramePacer(60, 2).period(), 8'333'333u) << "two presents a refresh";
  EXPECT_EQ(FramePacer(0, 2).period(), FramePacer(120).period());
  EXPECT_EQ(FramePacer(100, 0).period(), FramePacer(100).period())
      << "fewer than one counts as one";
}

// A series of presents wanted at the given times, at 100 Hz (10 ms a refresh).
TEST(FramePacer, PresentsComeAtMostOneARefreshAndLateOnesStartAfresh) {
  struct Step {
    std::string what;
    std::uint64_t wantedAt;
    std::uint64_t expectedWait;
  };
  const std::vector<Step> steps = {
      {"the first present waits for nothing", 1000 * ms, 0},
      {"one wanted at once waits a whole refresh", 1000 * ms, 10 * ms},
      {"one wanted 4 ms later waits for the rest of its refresh", 1014 * ms, 6 * ms},
      {"one wanted exactly on time", 1030 * ms, 0},
      {"one wanted late is not held back", 1055 * ms, 0},
      {"and the next is due a refresh after the late one, not sooner", 1056 * ms, 9 * ms},
  };
  FramePacer pacer(100);
  for (const Step& step : steps)
    EXPECT_EQ(pacer.waitBefore(step.wantedAt), step.expectedWait) << step.what;
}

// Drawing as fast as it can, a tree of levels is shown at the display's pace.
TEST(FramePacer, AnyRunOfPresentsTakesAtLeastOneRefreshEach) {
  FramePacer pacer(60);
  std::uint64_t now = 5 * ms;
  for (int present = 0; present < 120; ++present) {
    now += pacer.waitBefore(now);
    now += 100'000;  // a level drawn in a tenth of a millisecond
  }
  EXPECT_GE(now - 5 * ms, 119 * pacer.period());
  EXPECT_LE(now - 5 * ms, 120 * pacer.period() + 120 * 100'000);
}

// A renderer that waits for the refresh returns from each present at the next
// refresh. The looser ceiling it gets may hold a present back, but never past
// the refresh that present would have caught, so it costs no frame; a renderer
// whose wait is silently off is still held to two presents a refresh.
TEST(FramePacer, TheCeilingForWaitingRenderersNeverCostsARefresh) {
  constexpr std::uint64_t refresh = 10 * ms;
  const auto nextRefreshFrom = [](std::uint64_t t) { return (t / refresh + 1) * refresh; };
  FramePacer pacer(100, 2);
  std::uint64_t now = 3 * ms;
  // Levels of every cost from nothing to most of a refresh, in an order that
  // lands the presents early and late within their refresh.
  const std::vector<std::uint64_t> levelCosts = {0,      1 * ms, 9 * ms, 0,      4'999'999,
                                                 5 * ms, 7 * ms, 0,      2 * ms, 9'999'999};
  for (int round = 0; round < 3; ++round) {
    for (const std::uint64_t cost : levelCosts) {
      now += cost;
      const std::uint64_t caught = nextRefreshFrom(now);
      const std::uint64_t presentAt = now + pacer.waitBefore(now);
      EXPECT_LT(presentAt, caught)
          << "a present held past the refresh it would have caught, at " << now;
      now = nextRefreshFrom(presentAt);
    }
  }
}

TEST(FramePacer, ADriverThatDoesNotWaitIsHeldToTwoPresentsARefresh) {
  FramePacer pacer(60, 2);
  std::uint64_t now = 0;
  for (int present = 0; present < 120; ++present) now += pacer.waitBefore(now);
  EXPECT_EQ(now, 119 * pacer.period()) << "about 120 presents a second, not thousands";
}

}  // namespace
}  // namespace tilvera
