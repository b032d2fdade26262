// Counts the trees a running tilvera begins, and the pictures it shows, from
// outside the program: loaded with LD_PRELOAD, it passes localtime_r and
// SDL_RenderPresent on to their libraries and counts the calls.
// The program reads the time of day once at start-up and once at the start of
// every tree (its seed) and nowhere else, so trees begun = calls - 1. It
// shows the image on the window with one SDL_RenderPresent per showing.
// Each count is written, as decimal text, over the start of its file at every
// call: the file named by TILVERA_TREE_COUNT_FILE for the trees, by
// TILVERA_PRESENT_COUNT_FILE for the showings; nothing is written without it.

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

using LocalTime = tm* (*)(const time_t*, tm*);
using RenderPresent = void (*)(void*);

std::atomic<long> calls{0};
std::atomic<long> presents{0};

int openCountFile(const char* variable) {
  const char* path = std::getenv(variable);
  return path ? ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
}

void publish(int fd, long count) {
  if (fd < 0) return;
  char text[24];
  const int length = std::snprintf(text, sizeof text, "%ld\n", count);
  [[maybe_unused]] const ssize_t written = ::pwrite(fd, text, static_cast<size_t>(length), 0);
}

}  // namespace

extern "C" tm* localtime_r(const time_t* seconds, tm* result) {
  static const auto next = reinterpret_cast<LocalTime>(::dlsym(RTLD_NEXT, "localtime_r"));
  static const int fd = openCountFile("TILVERA_TREE_COUNT_FILE");
  publish(fd, ++calls);
  return next(seconds, result);
}

extern "C" void SDL_RenderPresent(void* renderer) {
  static const auto next = reinterpret_cast<RenderPresent>(::dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  static const int fd = openCountFile("TILVERA_PRESENT_COUNT_FILE");
  publish(fd, ++presents);
  next(renderer);
}
