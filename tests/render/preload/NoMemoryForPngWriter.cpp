// Preloaded into tilvera-render by a test: libpng cannot have the memory for
// the state of a picture it is to write, and returns none, as it does on a
// machine whose memory has run out.

#include <png.h>

extern "C" png_structp png_create_write_struct(png_const_charp, png_voidp, png_error_ptr,
                                               png_error_ptr) {
  return nullptr;
}

extern "C" png_structp png_create_write_struct_2(png_const_charp, png_voidp, png_error_ptr,
                                                 png_error_ptr, png_voidp, png_malloc_ptr,
                                                 png_free_ptr) {
  return nullptr;
}
