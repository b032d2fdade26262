/*
 * Derives the generator's stream and start from one seed.
 */
#include "platform/PcgRandom.h"

namespace tilvera {

void PcgRandom::seed(std::uint64_t seed) {
  std::uint64_t spread = seed;
  increment_ = (splitMix64(spread) << 1) | 1;
  state_ = splitMix64(spread);
  // The discarded step mixes the increment into the state before any output is used.
  next32();
}

}  // namespace tilvera
