#pragma once

#include <chrono>

#include "Clock.h"

namespace tilvera {

// The local time of day from the system clock, at the clock's full resolution.
class SystemClock final : public Clock {
 public:
  std::uint64_t nanosecondsSinceMidnight() override;
};

// The local time of day at a given moment of the system clock, in nanoseconds.
std::uint64_t nanosecondsSinceLocalMidnight(std::chrono::system_clock::time_point at);

}  // namespace tilvera
