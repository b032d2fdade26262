#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/PcgRandom.h"
#include "platform/SystemClock.h"
#include "support/ScopedVariable.h"

namespace tilvera {
namespace {

std::array<float, 8> firstDraws(std::uint64_t seed) {
  PcgRandom random(seed);
  std::array<float, 8> draws{};
  for (float& d : draws) d = random.uniform();
  return draws;
}

// The published first outputs of both generators: a slip in a constant or a
// shift would otherwise only show as different trees.
TEST(PcgRandom, BothGeneratorsGiveTheirPublishedFirstOutputs) {
  std::uint64_t spread = 0;
  for (std::uint64_t expected :
       {0xE220A8397B1DCDAFULL, 0x6E789E6AA1B965F4ULL, 0x06C45D188009454FULL})
    EXPECT_EQ(splitMix64(spread), expected);

  // PCG32's own seeding of state 42 on stream 54: the increment first, then
  // the state added and stepped once.
  const std::uint64_t increment = (54u << 1) | 1u;
  std::uint64_t state = increment;
  state += 42;
  pcg32Step(state, increment);
  for (std::uint32_t expected :
       {0xA15C02B7u, 0x7B47F409u, 0xBA1D3330u, 0x83D2F293u, 0xBFA4784Bu, 0xCBED606Eu})
    EXPECT_EQ(pcg32Step(state, increment), expected);
}

TEST(PcgRandom, DrawsLieInTheHalfOpenUnitIntervalAndFillIt) {
  PcgRandom random(12345);
  float lowest = 1, highest = 0;
  double sum = 0;
  constexpr int draws = 2'000'000;
  for (int n = 0; n < draws; ++n) {
    const float u = random.uniform();
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    lowest = std::min(lowest, u), highest = std::max(highest, u);
    sum += u;
  }
  EXPECT_LT(lowest, 1e-5f);
  EXPECT_GT(highest, 1 - 1e-5f);
  EXPECT_NEAR(sum / draws, 0.5, 0.001);
}

// A long run of draws almost never meets the few bit patterns at the top
// that a careless scaling would round up to 1; the mapping is checked on them.
TEST(PcgRandom, TheHighestBitPatternsStayBelowOneAndEveryStepIsSeen) {
  EXPECT_EQ(unitFromBits(0), 0.0f);
  for (std::uint32_t bits = 0xFFFF'FF00u; bits != 0; ++bits) ASSERT_LT(unitFromBits(bits), 1.0f);
  EXPECT_EQ(unitFromBits(0xFFFF'FFFFu), 1.0f - 0x1p-24f);
  // 2^24 distinct values: the next step up in the high bits is the next float.
  EXPECT_EQ(unitFromBits(0x100u) - unitFromBits(0), 0x1p-24f);
  EXPECT_EQ(unitFromBits(0x8000'0000u), 0.5f);
}

TEST(PcgRandom, NearbySeedsGiveDifferentSequencesAndASeedRepeatsItsOwn) {
  const std::uint64_t clockReading = 43'200'000'000'000;  // noon, in nanoseconds
  for (std::uint64_t apart : {1, 1000}) {
    const auto a = firstDraws(clockReading), b = firstDraws(clockReading + apart);
    int same = 0;
    for (std::size_t n = 0; n < a.size(); ++n) same += a[n] == b[n];
    EXPECT_EQ(same, 0) << "seeds " << apart << " apart";
  }
  PcgRandom random(7);
  const float first = random.uniform(), second = random.uniform();
  random.seed(7);
  EXPECT_EQ(random.uniform(), first);
  EXPECT_EQ(random.uniform(), second);
  EXPECT_EQ(firstDraws(0), firstDraws(0));
}

TEST(SystemClock, ReadsTheTimeOfDayInNanoseconds) {
  SystemClock clock;
  const std::uint64_t first = clock.nanosecondsSinceMidnight();
  EXPECT_LT(first, 86'400'000'000'000ULL);
  std::uint64_t later = first;
  for (int n = 0; n < 1000 && later == first; ++n) later = clock.nanosecondsSinceMidnight();
  EXPECT_NE(later, first) << "the clock resolves below a microsecond's worth of calls";
  EXPECT_LT(later, 86'400'000'000'000ULL);
}

// The reading is the local time of day: far from UTC, a clock that read UTC,
// or the time since start-up, falls outside the seconds around it.
TEST(SystemClock, ReadsTheLocalTimeOfDay) {
  constexpr std::time_t offset = 13 * 3600, day = 86'400;
  std::time_t before = 0, after = 0;
  std::uint64_t reading = 0;
  {
    const testing::ScopedVariable farEast("TZ", "<+13>-13");
    ::tzset();
    // The bounds from the clock the reading comes from: time() reads a coarser
    // one, which can still show the second before.
    const auto secondNow = [] {
      return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    };
    before = (secondNow() + offset) % day;
    reading = SystemClock().nanosecondsSinceMidnight();
    after = (secondNow() + offset) % day;
  }
  ::tzset();  // the zone the other tests found
  if (after < before) GTEST_SKIP() << "midnight passed during the reading";
  EXPECT_GE(static_cast<std::time_t>(reading / 1'000'000'000), before);
  EXPECT_LE(static_cast<std::time_t>(reading / 1'000'000'000), after);
}

// A moment's time of day keeps its fraction of a second on either side of
// 1970: before it, cutting toward zero would give the next second and no
// fraction, and every tree begun within one second would be the same tree.
// In a zone that counts leap seconds the last second of 2016 reads 23:59:60;
// it is folded into 23:59:59, so that the reading stays below 24 hours.
TEST(SystemClock, TimeOfDayKeepsTheFractionBeforeAndAfter1970) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  using std::chrono::system_clock;
  struct Case {
    const char* moment;
    const char* zone;
    system_clock::duration sinceEpoch;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {"1969-12-31 23:59:59.5", "UTC", -milliseconds(500), 86'399'500'000'000ULL},
      {"1969-06-01 12:00:00.25", "UTC", seconds(-18'446'400) + milliseconds(250),
       43'200'250'000'000ULL},
      {"1970-01-01 00:00:00", "UTC", system_clock::duration::zero(), 0},
      {"1970-06-01 12:00:00.75", "UTC", seconds(13'089'600) + milliseconds(750),
       43'200'750'000'000ULL},
      {"2016-12-31 23:59:60.5", "right/UTC", seconds(1'483'228'826) + milliseconds(500),
       86'399'500'000'000ULL},
  };
  const char* missingZone = nullptr;
  for (const Case& c : cases) {
    // UTC needs no zone file; a zone that counts leap seconds does.
    const std::string zoneName = c.zone;
    if (zoneName != "UTC" && ::access(("/usr/share/zoneinfo/" + zoneName).c_str(), R_OK) != 0) {
      missingZone = c.zone;
      continue;
    }
    {
      const testing::ScopedVariable zone("TZ", c.zone);
      ::tzset();
      EXPECT_EQ(nanosecondsSinceLocalMidnight(system_clock::time_point(c.sinceEpoch)), c.expected)
          << c.moment << " " << c.zone;
    }
    ::tzset();  // the zone the other tests found
  }
  if (missingZone) GTEST_SKIP() << "no zone file for " << missingZone;
}

}  // namespace
}  // namespace tilvera
