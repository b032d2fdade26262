#include "platform/SystemClock.h"

#include <time.h>

#include <algorithm>

namespace tilvera {

std::uint64_t SystemClock::nanosecondsSinceMidnight() {
  return nanosecondsSinceLocalMidnight(std::chrono::system_clock::now());
}

std::uint64_t nanosecondsSinceLocalMidnight(std::chrono::system_clock::time_point at) {
  using namespace std::chrono;
  // Down to the whole second, before 1970 too: to_time_t may cut toward zero
  // (or round), which would take a moment before the epoch, or late in a
  // second, to the second after it, with a negative fraction left over.
  const auto second = floor<seconds>(at);
  const std::time_t wholeSeconds = system_clock::to_time_t(second);
  std::tm local{};
  localtime_r(&wholeSeconds, &local);
  // The wall-clock reading, not the time elapsed since midnight: on a day the
  // clocks change the two differ, and only the reading stays below 24 hours.
  // A leap second (tm_sec 60) is folded into the second before it.
  const long secondOfDay = local.tm_hour * 3600L + local.tm_min * 60L + std::min(local.tm_sec, 59);
  const auto fraction = duration_cast<nanoseconds>(at - second).count();
  return static_cast<std::uint64_t>(secondOfDay) * 1'000'000'000ULL +
         static_cast<std::uint64_t>(fraction);
}

}  // namespace tilvera
