#pragma once

#include <cstdint>

#include "render/FixedSeedClock.h"
#include "shell/GeneratorPorts.h"
#include "shell/GeneratorState.h"
#include "shell/Module1.h"

namespace tilvera {

// The generator as tilvera-render runs it: one start-up, then trees on demand,
// each seeded by setting the clock it reads its seed from just before it.
class SeededTrees {
 public:
  // `clock` is the clock among `ports`, for a seeded run; a run seeded by the
  // time of day has the system clock there, and setting this one changes nothing.
  SeededTrees(GeneratorPorts ports, FixedSeedClock& clock) : ports_(ports), clock_(clock) {
    startUp(state_, ports_);
  }
  void draw(std::uint64_t seed) {
    clock_.set(seed);
    runTree(state_, ports_);
  }

 private:
  GeneratorPorts ports_;
  FixedSeedClock& clock_;
  GeneratorState state_;
};

}  // namespace tilvera
