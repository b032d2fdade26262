// Loaded with LD_PRELOAD into tilvera: showing the window never ends, as when
// SDL waits for a compositor that died at that moment. It waits without using
// the processor, after creating the file named by TILVERA_SHOWING_FILE; a
// signal handler that only queues an event leaves it waiting.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

extern "C" void SDL_ShowWindow(void*) {
  if (const char* path = std::getenv("TILVERA_SHOWING_FILE"))
    ::close(::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  for (;;) ::pause();
}
