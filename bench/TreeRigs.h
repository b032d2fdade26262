#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/PcgRandom.h"
#include "render/FixedSeedClock.h"
#include "render/HeadlessPlatform.h"
#include "render/HeadlessPump.h"
#include "render/RenderOptions.h"
#include "render/SeededTrees.h"

namespace tilvera::bench {

// The generator drawing on a given surface, seeded per tree as tilvera-render
// seeds it: one start-up, then any number of trees.
class GeneratorRig {
 public:
  explicit GeneratorRig(DrawingSurface& surface)
      : trees_(GeneratorPorts{surface, random_, clock_, pump_}, clock_) {}
  void tree(std::uint64_t seed) { trees_.draw(seed); }

 private:
  PcgRandom random_;
  FixedSeedClock clock_;
  HeadlessPump pump_;
  SeededTrees trees_;
};

// tilvera-render's own platform, font and all, without PNG or trace.
class WholeTreeRig {
 public:
  WholeTreeRig()
      : platform_(seededOptions(), nullptr, nullptr, stderr),
        trees_(platform_.ports(), platform_.seedClock()) {}
  void tree(std::uint64_t seed) { trees_.draw(seed); }
  const Image& image() const { return platform_.image(); }

 private:
  static RenderOptions seededOptions() {
    RenderOptions options;
    options.seed = 0;
    return options;
  }
  HeadlessPlatform platform_;
  SeededTrees trees_;
};

}  // namespace tilvera::bench
