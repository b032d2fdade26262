// What the preloaded renames share: whether the file a rename makes lies in
// the folder a test names.

#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

// Whether `name`, taken from the folder open as `directory` as renameat takes
// it, lies in the folder at `folder`: the same folder, by whatever path either
// is reached.
inline bool inFolder(int directory, const char* name, const char* folder) {
  const char* slash = std::strrchr(name, '/');
  const std::string parent = slash ? std::string(name, slash + 1) : ".";
  struct stat wanted {};
  struct stat found {};
  return ::stat(folder, &wanted) == 0 && ::fstatat(directory, parent.c_str(), &found, 0) == 0 &&
         wanted.st_dev == found.st_dev && wanted.st_ino == found.st_ino;
}
