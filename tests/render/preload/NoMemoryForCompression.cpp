// Preloaded into tilvera-render by a test: the compressor beneath libpng
// cannot have the memory for its state, as on a machine whose memory has run
// out. Like the compressor itself, it asks the allocator libpng handed it
// before anything else; the size asked for fails on any machine.

#include <zlib.h>

extern "C" int deflateInit2_(z_streamp stream, int, int, int, int, int, const char*, int) {
  if (void* state = stream->zalloc(stream->opaque, ~0u, ~0u)) stream->zfree(stream->opaque, state);
  return Z_MEM_ERROR;
}
