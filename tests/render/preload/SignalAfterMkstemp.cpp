// Preloaded into tilvera-render by a test: mkstemp creates the file as usual
// and then, for a template in the folder named by SIGNAL_AFTER_MKSTEMP_IN,
// raises SIGTERM at once. That is the one moment at which a temporary exists
// on disk but the program may not yet know it has to remove it. The name it
// made is first written to the file named by SIGNAL_AFTER_MKSTEMP_NOTE, if set.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int mkstemp(char* path) {
  using Mkstemp = int (*)(char*);
  static const auto real = reinterpret_cast<Mkstemp>(dlsym(RTLD_NEXT, "mkstemp"));
  const int fd = real(path);
  const char* folder = std::getenv("SIGNAL_AFTER_MKSTEMP_IN");
  if (fd >= 0 && folder && std::string_view(path).starts_with(folder)) {
    if (const char* note = std::getenv("SIGNAL_AFTER_MKSTEMP_NOTE")) {
      const int noted = ::open(note, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (noted >= 0) {
        if (::write(noted, path, std::strlen(path)) < 0) {
          // The test finds the note missing or short and says so.
        }
        ::close(noted);
      }
    }
    std::raise(SIGTERM);
  }
  return fd;
}
