#pragma once

#include <optional>
#include <string>

namespace tilvera {

// The folder part of a path with its slash ("" for a bare name), the same
// with "." for a bare name, and the name after it.
std::string directoryPrefix(const std::string& path);
std::string directoryOf(const std::string& path);
std::string nameOf(const std::string& path);

// Where a symbolic link leads, a relative target taken from the link's own
// directory; nothing when the path is no link (or one that cannot be read).
std::optional<std::string> linkTarget(const std::string& path);

// A rename replaces a symbolic link itself; the user means the file it points
// to, even one that does not exist yet. Empty for a chain too long to follow (a loop).
std::optional<std::string> linkChainEnd(std::string path);

// As many links in a row as the kernel follows before it gives up with ELOOP.
constexpr int maxLinksFollowed = 40;

// Whether two output paths end up in one file, also for files that do not exist
// yet ("x.png" and "./x.png"), where the second rename would silently replace the first.
bool namesSameFile(const std::string& a, const std::string& b);

}  // namespace tilvera
