// Preloaded into tilvera-render by a test: a rename works as usual and then,
// for a file renamed into the folder named by SIGNAL_AFTER_RENAME_IN, raises
// SIGTERM at once. That is the moment after one output is published and
// before the other is.

#include <dlfcn.h>

#include <csignal>
#include <cstdlib>

#include "InFolder.h"

extern "C" int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  using Renameat = int (*)(int, const char*, int, const char*);
  static const auto real = reinterpret_cast<Renameat>(dlsym(RTLD_NEXT, "renameat"));
  const int result = real(fromDirectory, from, toDirectory, to);
  const char* folder = std::getenv("SIGNAL_AFTER_RENAME_IN");
  if (result == 0 && folder && inFolder(toDirectory, to, folder)) std::raise(SIGTERM);
  return result;
}
