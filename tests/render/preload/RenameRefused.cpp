// Preloaded into tilvera-render by a test: a rename into the folder named by
// RENAME_REFUSED_IN fails with the error numbered RENAME_REFUSED_ERRNO, as a
// file system may refuse one for a reason no look beforehand shows. With
// RENAME_REFUSED_LEAVES_A_PIPE set, a named pipe takes the target's place the
// moment the rename is refused, as another program might put one there.

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

extern "C" int rename(const char* from, const char* to) {
  const char* folder = std::getenv("RENAME_REFUSED_IN");
  const char* error = std::getenv("RENAME_REFUSED_ERRNO");
  if (folder && error && std::string_view(to).starts_with(folder)) {
    if (std::getenv("RENAME_REFUSED_LEAVES_A_PIPE") && ::unlink(to) == 0) ::mkfifo(to, 0644);
    errno = std::atoi(error);
    return -1;
  }
  using Rename = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  return real(from, to);
}
