/*
 * Works on path strings and on what the file system says about them, so that two output names can
 * be compared before either file exists. namesSameFile() drives the rest: it follows each path
 * through linkChainEnd(), one linkTarget() at a time, then compares strings, inodes and finally
 * folder plus name.
 */
#include "render/PathNames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>

namespace tilvera {

namespace {

bool sameInode(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  // Inode numbers are unique only within one device, hence both fields. A path that cannot be
  // stat'ed matches nothing.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

std::string directoryPrefix(const std::string& path) {
  return path.substr(0, path.rfind('/') + 1);  // npos + 1 is 0: nothing
}

std::string directoryOf(const std::string& path) {
  const std::string prefix = directoryPrefix(path);
  return prefix.empty() ? "." : prefix;
}

std::string nameOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

std::optional<std::string> linkTarget(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return std::nullopt;
  std::array<char, PATH_MAX> target{};
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
  // readlink neither terminates nor reports truncation, so a completely filled buffer counts as
  // unreadable.
  if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return std::nullopt;
  const std::string link(target.data(), static_cast<std::size_t>(length));
  // A link "a/l" holding "b" gives "a/b".
  return link.front() == '/' ? link : directoryPrefix(path) + link;
}

std::optional<std::string> linkChainEnd(std::string path) {
  for (int followed = 0;; ++followed) {
    std::optional<std::string> next = linkTarget(path);
    if (!next) return path;
    // Reached only when a 41st link follows 40 already taken.
    if (followed == maxLinksFollowed) return std::nullopt;
    path = std::move(*next);
  }
}

bool namesSameFile(const std::string& a, const std::string& b) {
  // Links resolved, so that a link to a file not yet written is seen as that file.
  const std::string endA = linkChainEnd(a).value_or(a), endB = linkChainEnd(b).value_or(b);
  return a == b || endA == endB || sameInode(endA, endB) ||
         (nameOf(endA) == nameOf(endB) && sameInode(directoryOf(endA), directoryOf(endB)));
}

}  // namespace tilvera
