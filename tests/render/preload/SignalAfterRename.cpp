// Preloaded into tilvera-render by a test: rename works as usual and then, for
// a file renamed into the folder named by SIGNAL_AFTER_RENAME_IN, raises
// SIGTERM at once. That is the moment after one output is published and
// before the other is.

#include <dlfcn.h>

#include <csignal>
#include <cstdlib>
#include <string_view>

extern "C" int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  const int result = real(from, to);
  const char* folder = std::getenv("SIGNAL_AFTER_RENAME_IN");
  if (result == 0 && folder && std::string_view(to).starts_with(folder)) std::raise(SIGTERM);
  return result;
}
