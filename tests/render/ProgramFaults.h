#pragma once

// What the tests of tilvera-render's faults share: how a refusal reads, and
// variables and preloaded libraries set for the programs a test starts.

#include <cstdlib>
#include <optional>
#include <string>

#include "RenderProgram.h"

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

// An environment variable set for the programs a test starts, and put back
// as the test found it at the end.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* given = std::getenv(name)) before_ = given;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (before_)
      ::setenv(name_, before_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

// A library preloaded into the programs a test starts. A sanitizer build wants
// its runtime loaded first; here it is second, harmlessly.
class Preloaded {
 public:
  explicit Preloaded(const char* library)
      : asanOptions_("ASAN_OPTIONS",
                     std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
                         ":verify_asan_link_order=0"),
        preload_("LD_PRELOAD", library) {}

 private:
  ScopedVariable asanOptions_, preload_;
};

}  // namespace tilvera::testing
