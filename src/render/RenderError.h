#pragma once

#include <cstring>
#include <stdexcept>
#include <string>

namespace tilvera {

// A fault the user can mend (a bad file, a bad path, too few uniforms): its
// message is printed after "tilvera-render: " and the run exits with status 2.
class RenderError : public std::runtime_error {
 public:
  explicit RenderError(const std::string& message) : std::runtime_error(message) {}
};

// The message of a system call that failed on a file: "cannot read in.txt: No
// such file or directory", the action, the path and the system's reason for
// `error` (an errno value).
inline std::string systemFailure(const char* doing, const std::string& path, int error) {
  return std::string(doing) + " " + path + ": " + std::strerror(error);
}

}  // namespace tilvera
