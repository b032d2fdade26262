#pragma once

// What the tests of tilvera-render's faults share: how a refusal reads, how a
// run's temporaries are waited for, and variables and preloaded libraries set
// for the programs a test starts.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>

#include "RenderProgram.h"
#include "support/ScopedVariable.h"
#include "support/ScratchDir.h"

namespace tilvera::testing {

// The message line of a failed run, whatever warnings came before it.
inline std::string faultLine(const ProgramRun& run) {
  for (const std::string& line : linesOf(run.err))
    if (line.starts_with("tilvera-render: ") && !line.starts_with("tilvera-render: warning"))
      return line;
  return "";
}

inline void expectRefused(const ProgramRun& run, const std::string& message) {
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(faultLine(run).find(message), std::string::npos)
      << "stderr: " << run.err << "\nwanted: " << message;
}

// Waits till the run has made `count` temporary files in `dir`, or has ended
// without them; a run that has done neither is killed as a hung one.
inline void awaitTemporariesOrEnd(const ScratchDir& dir, pid_t pid, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(hungAfterSeconds);
  while (dir.entries().size() < count && stillRunning(pid)) {
    if (std::chrono::steady_clock::now() > deadline) killHung(pid, "made no temporaries");
    ::usleep(10'000);
  }
}

// A library preloaded into the programs a test starts. A sanitizer build wants
// its runtime loaded first; here it is second, harmlessly. Its allocator is to
// fail as the C library's does, with a null pointer, not end the program.
class Preloaded {
 public:
  explicit Preloaded(const char* library)
      : asanOptions_("ASAN_OPTIONS",
                     std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
                         ":verify_asan_link_order=0:allocator_may_return_null=1"),
        preload_("LD_PRELOAD", library) {}

 private:
  ScopedVariable asanOptions_, preload_;
};

}  // namespace tilvera::testing
