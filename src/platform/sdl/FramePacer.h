#pragma once

#include <cstdint>

namespace tilvera {

// Keeps presents at most one a display refresh, for renderers that do not wait
// for the refresh themselves. Without it such a renderer shows every level as
// soon as it is drawn: hundreds of trees a second, none of them watchable, at
// the cost of a whole processor core. A renderer that says it waits gets a
// looser ceiling of two presents a refresh: loose enough never to make it miss
// a refresh it would have caught, and a bound all the same where a driver
// grants the wait but does not keep it. Times are in nanoseconds on any steady clock.
class FramePacer {
 public:
  // `refreshRate` in hertz, as the display reports it; 0 or less (unknown)
  // counts as 60. `presentsPerRefresh` below 1 counts as 1.
  explicit FramePacer(int refreshRate, int presentsPerRefresh = 1);

  // How long to wait before a present wanted at `now`. The next present is due
  // one period after this one; a present that comes later than its time is
  // not made up for by a burst, the schedule starts again from it.
  std::uint64_t waitBefore(std::uint64_t now);

  std::uint64_t period() const { return period_; }

 private:
  std::uint64_t period_;
  std::uint64_t due_ = 0;
};

}  // namespace tilvera
