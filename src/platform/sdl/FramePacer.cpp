/*
 * Spaces presents by storing when the next one is due and returning the wait until then.
 */
#include "platform/sdl/FramePacer.h"

#include <algorithm>

namespace tilvera {

namespace {

constexpr int unknownRefreshRate = 60;
constexpr std::uint64_t nanosecondsPerSecond = 1'000'000'000;

}  // namespace

FramePacer::FramePacer(int refreshRate, int presentsPerRefresh)
    : period_(nanosecondsPerSecond /
              (static_cast<std::uint64_t>(refreshRate > 0 ? refreshRate : unknownRefreshRate) *
               static_cast<std::uint64_t>(std::max(presentsPerRefresh, 1)))) {}

std::uint64_t FramePacer::waitBefore(std::uint64_t now) {
  // Due at 100 with period 10: now 95 waits 5, next due 110; now 130 waits 0, next due 140.
  const std::uint64_t presentAt = std::max(now, due_);
  due_ = presentAt + period_;
  return presentAt - now;
}

}  // namespace tilvera
