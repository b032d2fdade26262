// Preloaded into tilvera-render by a test: every fchown first appends to the
// file named by MODE_AT_CHOWN_LOG the owner and the mode the file has at that
// moment ("uid mode", the mode in octal), so that a test sees the states a
// temporary passes through, not only the one it ends in.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" int fchown(int fd, uid_t owner, gid_t group) {
  struct stat status {};
  const char* log = std::getenv("MODE_AT_CHOWN_LOG");
  if (log && ::fstat(fd, &status) == 0) {
    char line[64];
    const int length =
        std::snprintf(line, sizeof line, "%u %o\n", static_cast<unsigned>(status.st_uid),
                      static_cast<unsigned>(status.st_mode & 07777));
    const int out = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (out >= 0) {
      if (::write(out, line, static_cast<std::size_t>(length)) != length) {
        // The test finds the line missing and fails there.
      }
      ::close(out);
    }
  }
  using Fchown = int (*)(int, uid_t, gid_t);
  static const auto real = reinterpret_cast<Fchown>(dlsym(RTLD_NEXT, "fchown"));
  return real(fd, owner, group);
}
