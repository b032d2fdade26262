// Loaded with LD_PRELOAD into tilvera: finding a font takes as long as the test
// wants, as when fontconfig first builds a cold cache. FcInit creates the file
// named by TILVERA_FONT_WAITING_FILE, then waits for the file named by
// TILVERA_FONT_GATE_FILE to exist before it goes on to fontconfig's own.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

using Init = int (*)();

extern "C" int FcInit() {
  static const auto next = reinterpret_cast<Init>(::dlsym(RTLD_NEXT, "FcInit"));
  const char* waiting = std::getenv("TILVERA_FONT_WAITING_FILE");
  const char* gate = std::getenv("TILVERA_FONT_GATE_FILE");
  if (waiting != nullptr && gate != nullptr) {
    ::close(::open(waiting, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    while (::access(gate, F_OK) != 0) ::usleep(20'000);
  }
  return next();
}
