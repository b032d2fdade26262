#pragma once

#include <optional>
#include <string>

namespace tilvera {

// Notes which descriptors are open as the program starts, before it opens
// any: only those can an output name as /dev/fd/N.
void noteDescriptorsOpenAtStart();

// Whether a descriptor named by path was open at start (true for all before
// they were noted): a temporary the program made itself may since have taken
// the number of one that was closed, and an output would be written into it.
bool wasOpenAtStart(int descriptor);

// What the path, or a link on the way to the file it leads to, names first:
// one of the program's own descriptors, or a descriptor of another process,
// whose open file is to be written as a shell's redirection writes it, never
// replaced by a rename. The chain stops at either, before the descriptor's own
// link, which leads to whatever file happens to be behind it.
struct DescriptorReached {
  std::optional<int> own;
  bool another = false;
};

DescriptorReached descriptorReachedBy(std::string path);

}  // namespace tilvera
