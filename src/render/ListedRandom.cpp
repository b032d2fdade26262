/*
 * Serves the list through a cursor that moves only forward and never wraps.
 */
#include "render/ListedRandom.h"

#include <utility>

#include "render/RenderError.h"

namespace tilvera {

ListedRandom::ListedRandom(std::vector<float> values, std::string fileName)
    : values_(std::move(values)), fileName_(std::move(fileName)) {}

float ListedRandom::uniform() {
  // With 3 values the fourth call throws; an empty list throws at once.
  if (next_ == values_.size())
    throw RenderError(fileName_ + ": ran out of numbers after the " +
                      std::to_string(values_.size()) + " it holds");
  return values_[next_++];
}

}  // namespace tilvera
