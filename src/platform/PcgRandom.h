#pragma once

#include <cstdint>

#include "RandomSource.h"

namespace tilvera {

// 24 of the 32 random bits, the highest, scaled by 2^-24: every value is exact
// in a float, and the largest is 1 - 2^-24, so 1 never occurs. Scaling all 32
// bits would round the top 128 values up to 1.
constexpr float unitFromBits(std::uint32_t bits) {
  constexpr float twoToMinus24 = 1.0f / 16777216.0f;
  return static_cast<float>(bits >> 8) * twoToMinus24;
}

// SplitMix64: advances `state` by the golden-ratio step and returns it mixed.
constexpr std::uint64_t splitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// One step of PCG32 (XSH RR): the output of `state` as it was, permuted from
// its high bits, and `state` moved on along the stream `increment` (odd).
constexpr std::uint32_t pcg32Step(std::uint64_t& state, std::uint64_t increment) {
  const std::uint64_t old = state;
  state = old * 6364136223846793005ULL + increment;
  const auto xorShifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
  const auto rotation = static_cast<unsigned>(old >> 59);
  return (xorShifted >> rotation) | (xorShifted << ((32 - rotation) & 31));
}

// PCG32 (XSH RR): 64-bit state, 32-bit output, its stream and start both
// spread from the seed through splitmix64, so nearby seeds start far apart.
class PcgRandom final : public RandomSource {
 public:
  explicit PcgRandom(std::uint64_t seed = 0) { PcgRandom::seed(seed); }

  void seed(std::uint64_t seed) override;
  float uniform() override { return unitFromBits(next32()); }
  std::uint32_t next32() { return pcg32Step(state_, increment_); }

 private:
  std::uint64_t state_ = 0;
  std::uint64_t increment_ = 1;  // odd: selects the stream
};

}  // namespace tilvera
