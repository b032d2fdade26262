// Preloaded into tilvera-render by a test: an array of a mebibyte or more,
// such as an output's stream buffer, cannot be had, as on a machine whose
// memory has run out. Everything smaller is allocated as usual.

#include <cstdlib>
#include <new>

void* operator new[](std::size_t size) {
  if (size >= (std::size_t{1} << 20)) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void operator delete[](void* memory) noexcept {
  std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
