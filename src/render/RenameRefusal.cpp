#include "render/RenameRefusal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "render/PathNames.h"

namespace tilvera {

namespace {

// Another user's file in a sticky folder (as /tmp) may be written but not
// replaced, unless the folder is this user's; root may do either.
bool stickyFolderRefusesRename(const std::string& path) {
  const uid_t user = ::geteuid();
  struct stat file {};
  struct stat folder {};
  return user != 0 && ::stat(path.c_str(), &file) == 0 &&
         ::stat(directoryOf(path).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
         file.st_uid != user && folder.st_uid != user;
}

// A file mounted over (as a container binds one in) belongs to another mount
// than its folder, and nothing can be renamed over it.
bool isMountPoint(const std::string& path) {
  struct statx file {};
  struct statx folder {};
  return ::statx(AT_FDCWD, path.c_str(), 0, STATX_MNT_ID, &file) == 0 &&
         ::statx(AT_FDCWD, directoryOf(path).c_str(), 0, STATX_MNT_ID, &folder) == 0 &&
         (file.stx_mask & folder.stx_mask & STATX_MNT_ID) != 0 &&
         file.stx_mnt_id != folder.stx_mnt_id;
}

}  // namespace

bool replacingRefused(int error) {
  return error == EBUSY || error == EPERM || error == EXDEV;
}

bool renameWillBeRefused(const std::string& path) {
  return stickyFolderRefusesRename(path) || isMountPoint(path);
}

}  // namespace tilvera
