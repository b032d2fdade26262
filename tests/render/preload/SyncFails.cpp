// Preloaded into tilvera-render by a test: every fsync fails with EIO, as on a
// disk, a network file system or thin storage that reports a lost write only
// when it is asked to make the data last.

#include <cerrno>

extern "C" int fsync(int) {
  errno = EIO;
  return -1;
}
