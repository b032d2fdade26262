#include "render/DescriptorPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "render/PathNames.h"

namespace tilvera {

namespace {

// The descriptor a path names when it is one of the process's own: opened
// anew by that path, a regular file behind it would be truncated, or replaced
// by the rename, and lose what the shell or the rest of a pipeline wrote there.
std::optional<int> namedDescriptor(std::string_view path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (std::string_view directory : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(directory)) continue;
    const std::string_view number = path.substr(directory.size());
    int descriptor = -1;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), descriptor);
    if (error == std::errc{} && end == number.data() + number.size() && !number.empty() &&
        number.front() != '-')
      return descriptor;
  }
  return std::nullopt;
}

// The path with its directory resolved, so that other spellings of a
// descriptor's name (//dev/stdout, /dev/./stdout, ../../dev/fd/1) read as the
// usual one; /dev/fd itself resolves to /proc/<this process>/fd.
std::optional<std::string> withDirectoryResolved(const std::string& path) {
  std::array<char, PATH_MAX> resolved{};
  if (::realpath(directoryOf(path).c_str(), resolved.data()) == nullptr) return std::nullopt;
  return std::string(resolved.data()) + "/" + nameOf(path);
}

constexpr int descriptorsNoted = 1024;
std::bitset<descriptorsNoted> openAtStart;
bool openAtStartNoted = false;

// A descriptor folder of a process (/proc/PID/fd/N or /proc/PID/task/TID/fd/N,
// thread-self and self resolved to numbers): the process part, and the name N.
struct ProcessDescriptorPath {
  std::string process;
  std::string name;
};

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Read by hand: a pattern matcher recursing once a character would overflow
// the stack on a name of some thousands of them.
std::optional<ProcessDescriptorPath> processDescriptorPath(std::string_view resolved) {
  constexpr std::string_view proc = "/proc/", task = "/task/", fd = "/fd/";
  if (!resolved.starts_with(proc)) return std::nullopt;
  const auto processEnd = resolved.find('/', proc.size());
  if (processEnd == std::string_view::npos ||
      !allDigits(resolved.substr(proc.size(), processEnd - proc.size())))
    return std::nullopt;
  std::string_view rest = resolved.substr(processEnd);
  if (rest.starts_with(task)) {
    const auto threadEnd = rest.find('/', task.size());
    if (threadEnd == std::string_view::npos ||
        !allDigits(rest.substr(task.size(), threadEnd - task.size())))
      return std::nullopt;
    rest = rest.substr(threadEnd);
  }
  if (!rest.starts_with(fd)) return std::nullopt;
  const std::string_view name = rest.substr(fd.size());
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  return ProcessDescriptorPath{std::string(resolved.substr(0, processEnd)), std::string(name)};
}

// Another process's descriptor (the shell's /proc/$$/fd/1) leads to a file or
// pipe; where one of this program's own descriptors leads there too, the
// output goes through that one, its number first, as if it had been named.
std::optional<int> ownDescriptorOnTheSameFile(const std::string& path, int sameNumber) {
  struct stat wanted {};
  if (::stat(path.c_str(), &wanted) != 0) return std::nullopt;
  const auto leadsThere = [&wanted](int descriptor) {
    struct stat status {};
    return wasOpenAtStart(descriptor) && ::fstat(descriptor, &status) == 0 &&
           status.st_dev == wanted.st_dev && status.st_ino == wanted.st_ino &&
           (::fcntl(descriptor, F_GETFL) & O_ACCMODE) != O_RDONLY;
  };
  if (sameNumber >= 0 && leadsThere(sameNumber)) return sameNumber;
  for (int descriptor = 0; descriptor < descriptorsNoted; ++descriptor)
    if (openAtStart[descriptor] && leadsThere(descriptor)) return descriptor;
  return std::nullopt;
}

// What the path itself names, links aside: one of the program's own
// descriptors, another process's, or neither.
DescriptorReached descriptorNamedBy(const std::string& path) {
  if (const std::optional<int> descriptor = namedDescriptor(path)) return {descriptor};
  const std::optional<std::string> resolved = withDirectoryResolved(path);
  if (!resolved) return {};
  const std::optional<ProcessDescriptorPath> inProcess = processDescriptorPath(*resolved);
  if (!inProcess) return {namedDescriptor(*resolved)};
  const std::optional<int> number = namedDescriptor("/proc/self/fd/" + inProcess->name);
  const std::optional<int> own = inProcess->process == "/proc/" + std::to_string(::getpid())
                                     ? number
                                     : ownDescriptorOnTheSameFile(path, number.value_or(-1));
  return own ? DescriptorReached{own} : DescriptorReached{std::nullopt, true};
}

}  // namespace

void noteDescriptorsOpenAtStart() {
  for (int descriptor = 0; descriptor < descriptorsNoted; ++descriptor)
    openAtStart[descriptor] = ::fcntl(descriptor, F_GETFD) != -1;
  openAtStartNoted = true;
}

bool wasOpenAtStart(int descriptor) {
  return !openAtStartNoted || descriptor >= descriptorsNoted || openAtStart[descriptor];
}

DescriptorReached descriptorReachedBy(std::string path) {
  for (int followed = 0; followed <= maxLinksFollowed; ++followed) {
    if (const DescriptorReached named = descriptorNamedBy(path); named.own || named.another)
      return named;
    std::optional<std::string> next = linkTarget(path);
    if (!next) return {};
    path = std::move(*next);
  }
  return {};
}

}  // namespace tilvera
