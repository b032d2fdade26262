// Preloaded into tilvera-render by a test: a rename into the folder named by
// RENAME_REFUSED_IN fails with the error numbered RENAME_REFUSED_ERRNO, as a
// file system may refuse one for a reason no look beforehand shows. With
// RENAME_REFUSED_LEAVES_A_PIPE set, a named pipe takes the target's place the
// moment the rename is refused, as another program might put one there.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "InFolder.h"

extern "C" int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  const char* folder = std::getenv("RENAME_REFUSED_IN");
  const char* error = std::getenv("RENAME_REFUSED_ERRNO");
  if (folder && error && inFolder(toDirectory, to, folder)) {
    if (std::getenv("RENAME_REFUSED_LEAVES_A_PIPE") && ::unlinkat(toDirectory, to, 0) == 0)
      ::mkfifoat(toDirectory, to, 0644);
    errno = std::atoi(error);
    return -1;
  }
  using Renameat = int (*)(int, const char*, int, const char*);
  static const auto real = reinterpret_cast<Renameat>(dlsym(RTLD_NEXT, "renameat"));
  return real(fromDirectory, from, toDirectory, to);
}
