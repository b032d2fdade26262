/*
 * Turns a file or standard input into a list of floats, or throws RenderError naming the source.
 * readUniformsFile() opens and vets the source, readBounded() takes it whole into memory under a
 * size limit, and parseUniforms() then splits it into lines and hands each trimmed one to
 * checkUniform(). The first fault ends the reading, so a partial list is never returned.
 */
#include "render/UniformsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "render/OpenFile.h"
#include "render/RenderError.h"
#include "render/UniformNumber.h"

namespace tilvera {

namespace {

// Carriage return counts as blank, so lines ending in CR LF parse like those ending in LF.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
  return line;
}

std::string located(std::string_view fileName, std::size_t lineNumber, const std::string& what) {
  return std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + what;
}

// Control characters and bytes outside ASCII: most likely not a text file at all.
std::string checkBytes(std::string_view line) {
  for (char c : line) {
    // Where plain char is signed, bytes from 0x80 up would be negative and miss the upper test.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t' && c != '\r') || byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", byte);
      return std::string("unexpected byte ") + hex + "; expected one decimal number a line";
    }
  }
  return {};
}

std::string tooLarge(const std::string& path) {
  return path + ": larger than " + std::to_string(uniformsFileMaxBytes >> 20) +
         " MiB; not a uniforms file?";
}

// Stops one chunk past the bound, so that a pipe or a device without a size
// cannot make the reader run on.
std::string readBounded(int fd, const std::string& path) {
  std::string contents;
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    // A read interrupted by a signal before any data arrived has lost nothing and is simply
    // repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw RenderError(systemFailure("cannot read", path, errno));
    if (got == 0) return contents;
    contents.append(chunk, static_cast<std::size_t>(got));
    if (contents.size() > uniformsFileMaxBytes) throw RenderError(tooLarge(path));
  }
}

}  // namespace

std::vector<float> parseUniforms(std::string_view contents, std::string_view fileName) {
  std::vector<float> values;
  std::size_t lineNumber = 0;
  while (!contents.empty()) {
    ++lineNumber;
    const std::size_t newline = contents.find('\n');
    const std::string_view line = contents.substr(0, newline);
    // The last line may lack its newline; npos must be handled apart, since npos + 1 would wrap to
    // 0 and the loop would never end.
    contents.remove_prefix(newline == std::string_view::npos ? contents.size() : newline + 1);

    // Bytes are checked before length, so a binary file is reported as such and not as an overlong
    // line.
    if (std::string fault = checkBytes(line); !fault.empty())
      throw RenderError(located(fileName, lineNumber, fault));
    // Measured before trimming, so surrounding blanks count towards the limit.
    if (line.size() > uniformsLineMaxChars)
      throw RenderError(located(fileName, lineNumber,
                                "line longer than " + std::to_string(uniformsLineMaxChars) +
                                    " characters; expected one decimal number a line"));
    const std::string_view text = trimmed(line);
    if (text.empty()) continue;
    float value = 0;
    if (std::string fault = checkUniform(text, value); !fault.empty())
      throw RenderError(located(fileName, lineNumber, fault));
    values.push_back(value);
  }
  if (values.empty()) throw RenderError(std::string(fileName) + ": holds no numbers");
  return values;
}

std::string uniformsSourceName(const std::string& path) {
  return path == "-" ? "standard input" : path;
}

std::vector<float> readUniformsFile(const std::string& source) {
  // Standard input is read through a copy of its descriptor, from where it
  // stands, so that closing the file leaves the descriptor itself open.
  const OpenFile file(source == "-" ? ::fcntl(0, F_DUPFD_CLOEXEC, 0)
                                    : ::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  // Saved at once, because building the path string may change errno.
  const int openError = errno;
  const std::string path = uniformsSourceName(source);
  if (file.fd() < 0) throw RenderError(systemFailure("cannot open", path, openError));
  struct stat status {};
  if (::fstat(file.fd(), &status) != 0)
    throw RenderError(systemFailure("cannot read", path, errno));
  // Opening a directory read-only succeeds, so it has to be caught here to get a clear message.
  if (S_ISDIR(status.st_mode)) throw RenderError(path + ": is a directory, not a uniforms file");
  // Spares reading a file already known to be too large. Only a regular file's size is trusted for
  // this; readBounded() still applies the limit to pipes and to files that grow meanwhile.
  if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) > uniformsFileMaxBytes)
    throw RenderError(tooLarge(path));
  return parseUniforms(readBounded(file.fd(), path), path);
}

}  // namespace tilvera
