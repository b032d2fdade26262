#include "render/OutputFile.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "render/DescriptorPaths.h"
#include "render/OpenFile.h"
#include "render/PathNames.h"
#include "render/PendingTemporaries.h"
#include "render/RenameRefusal.h"
#include "render/RenderError.h"

namespace tilvera {

namespace {

// A trace of a large tree runs to megabytes; a large buffer keeps it to a few writes a tree.
constexpr std::size_t streamBufferBytes = std::size_t{1} << 20;

// Beside the target, so that the final rename stays within one file system;
// hidden, so that a listing in the middle of a run does not show it. The name
// is cut short where the dot and the random suffix would take a name of the
// longest length the file system allows beyond it.
std::string temporaryTemplate(const std::string& target) {
  constexpr std::string_view suffix = ".XXXXXX";
  constexpr std::size_t longestName = NAME_MAX - 1 - suffix.size();
  return directoryPrefix(target) + "." + nameOf(target).substr(0, longestName) +
         std::string(suffix);
}

// mkstemp creates the file readable by its owner alone; the output gets the
// mode any new file would get, or takes the place of the file it replaces:
// the same mode, and the same owner and group as far as this user may give
// them away (root may; anybody else may only choose among their own groups).
// The mode goes on twice. First while the file is still this user's to
// change, since root without the right over other users' files can change it
// no more once it is given away; without the set-id bits, so that no file of
// root's is set-id even for a moment. Then whole, where this user still may,
// since a change of owner clears the set-id bits (root without that right
// cannot set them again: such a file loses them).
void giveOwnerAndMode(int fd, const std::optional<struct stat>& replaced) {
  if (replaced) {
    ::fchmod(fd, replaced->st_mode & 01777);
    if (::fchown(fd, replaced->st_uid, replaced->st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), replaced->st_gid) != 0) {
      // Not this user's to give: the output stays theirs, like any new file.
    }
    ::fchmod(fd, replaced->st_mode & 07777);
    return;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
}

std::string temporaryDirectory() {
  const char* fromEnvironment = std::getenv("TMPDIR");
  return fromEnvironment && *fromEnvironment ? fromEnvironment : P_tmpdir;
}

}  // namespace

OutputFile::OutputFile(std::string target) : target_(std::move(target)) {
  if (!target_.empty() && target_.back() == '/')
    throw RenderError(target_ + ": names a directory; give a file name");
  if (target_ == "-") {
    target_ = "standard output";
    openDescriptor(1);
    return;
  }
  if (const DescriptorReached reached = descriptorReachedBy(target_); reached.own) {
    openDescriptor(*reached.own);
    return;
  } else if (reached.another) {
    openDirect(O_TRUNC);
    return;
  }
  const std::optional<std::string> resolved = linkChainEnd(target_);
  if (!resolved) throw RenderError(systemFailure("cannot write", target_, ELOOP));
  struct stat status {};
  const bool exists = ::stat(resolved->c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode))
    throw RenderError(target_ + ": is a directory; give a file name");
  if (exists && !S_ISREG(status.st_mode)) {
    openDirect();
  } else {
    // The rename needs only the directory writable; a file its owner made
    // read-only is refused all the same, as a shell's redirection would.
    if (exists && ::faccessat(AT_FDCWD, resolved->c_str(), W_OK, AT_EACCESS) != 0)
      throw RenderError(systemFailure("cannot write", target_, errno));
    destination_ = *resolved;
    openTemporary(exists ? std::optional<struct stat>(status) : std::nullopt);
  }
}

OutputFile::~OutputFile() {
  if (!published_) discard();
}

void OutputFile::openDirect(int flags) {
  direct_ = true;
  fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | flags);
  if (fd_ < 0) throw RenderError(systemFailure("cannot write", target_, errno));
}

// A copy of the descriptor, so that finishing closes the copy and leaves the
// descriptor itself open; it shares the position, so the output goes on where
// the descriptor stood.
void OutputFile::openDescriptor(int descriptor) {
  if (!wasOpenAtStart(descriptor)) throw RenderError(systemFailure("cannot write", target_, EBADF));
  const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) throw RenderError(systemFailure("cannot write", target_, errno));
  if ((::fcntl(copy, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    ::close(copy);
    throw RenderError(systemFailure("cannot write", target_, EBADF));
  }
  direct_ = true;
  fd_ = copy;
}

void OutputFile::openTemporary(const std::optional<struct stat>& replaced) {
  // The shortened temporary name would pass; the rename at the end would not.
  if (nameOf(destination_).size() > NAME_MAX)
    throw RenderError(systemFailure("cannot write", target_, ENAMETOOLONG));
  temporary_ = temporaryTemplate(destination_);
  // The folder is opened before the temporary is made in it; one that cannot
  // be opened is reported as one the temporary cannot be made in.
  directory_ = ::open(directoryOf(destination_).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const int directoryError = errno;
  {
    const CleanupSignalsHeld held;
    if (directory_ >= 0) fd_ = ::mkstemp(temporary_.data());
    if (fd_ >= 0) temporaryFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd_ >= 0 && temporaryFd_ < 0) {
      // No descriptor to spare for it: as though it could not be made.
      const int error = errno;
      ::unlinkat(directory_, temporaryName(), 0);
      ::close(fd_);
      fd_ = -1;
      errno = error;
    }
    if (fd_ >= 0) rememberTemporary(directory_, temporaryName(), temporaryFd_);
  }
  if (fd_ < 0) {
    // A directory that takes no new file may still hold a file this user may
    // write, as a shell's `>` would: the content waits elsewhere.
    const int error = directory_ >= 0 ? errno : directoryError;
    if (directory_ >= 0) ::close(directory_);
    directory_ = -1;
    temporary_.clear();
    if (replaced && (error == EACCES || error == EPERM)) return openStaging(error);
    throw RenderError(systemFailure("cannot write", target_, error));
  }
  giveOwnerAndMode(fd_, replaced);
}

// Unlinked as soon as it is made, so that nothing is left to remove, whatever
// ends the run; a second descriptor keeps it for the copy once the stream is closed.
void OutputFile::openStaging(int directoryError) {
  const std::string directory = temporaryDirectory();
  std::string pattern = directory + "/.tilvera-render-XXXXXX";
  {
    const CleanupSignalsHeld held;
    fd_ = ::mkstemp(pattern.data());
    if (fd_ >= 0 && ::unlink(pattern.c_str()) != 0) {
      const int error = errno;
      ::close(fd_);
      fd_ = -1;
      errno = error;
    }
  }
  if (fd_ >= 0) staging_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (staging_ < 0) {
    const int stagingError = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    throw RenderError(systemFailure("cannot write", target_, directoryError) +
                      " (its folder takes no new file, and " +
                      systemFailure("the content cannot wait in", directory, stagingError) + ")");
  }
  stagingDirectory_ = directory;
}

// Opens the target of an overwrite in place and claims the room for the whole
// content, so that a full disk is found before any output is published and
// before a byte of the old content is lost. The room is claimed without
// growing the file: should the run fail after all, the file is as it was.
// Not opened at all unless it is still a regular file: a pipe put there
// meanwhile would block the run.
void OutputFile::claimRoomInTarget(int content) {
  struct stat status {};
  if (::fstat(content, &status) != 0)
    throw RenderError(systemFailure("cannot write", target_, errno));
  const int target = ::open(destination_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (target < 0) throw RenderError(systemFailure("cannot write", target_, errno));
  OpenFile opened(target);
  struct stat old {};
  if (::fstat(target, &old) != 0) throw RenderError(systemFailure("cannot write", target_, errno));
  if (!S_ISREG(old.st_mode)) throw RenderError(target_ + ": is no longer a regular file");
  if (status.st_size > 0 && ::fallocate(target, FALLOC_FL_KEEP_SIZE, 0, status.st_size) != 0 &&
      (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
    throw RenderError(systemFailure("cannot write", target_, errno));
  overwritten_ = opened.release();
  overwrittenSize_ = old.st_size;
}

// The file keeps its owner and mode, being the same file. A signal that comes
// meanwhile waits for the copy to end: cut short, the file would be neither
// the old one nor the new.
void OutputFile::copyIntoTarget(int content) {
  const CleanupSignalsHeld held;
  struct stat status {};
  if (::fstat(content, &status) != 0)
    throw RenderError(systemFailure("cannot write", target_, errno));
  const off_t size = status.st_size;
  if (!buffer_) buffer_ = std::make_unique<char[]>(streamBufferBytes);
  for (off_t done = 0; done < size;) {
    const ssize_t got = ::pread(content, buffer_.get(), streamBufferBytes, done);
    if (got <= 0) throw RenderError(systemFailure("cannot write", target_, got == 0 ? EIO : errno));
    for (ssize_t put = 0; put < got;) {
      const ssize_t wrote = ::pwrite(overwritten_, buffer_.get() + put, got - put, done + put);
      if (wrote < 0) throw RenderError(systemFailure("cannot write", target_, errno));
      put += wrote;
    }
    done += got;
  }
  if (::ftruncate(overwritten_, size) != 0 || ::fsync(overwritten_) != 0)
    throw RenderError(systemFailure("cannot write", target_, errno));
}

bool OutputFile::isTerminal() const {
  const int fd = stream_ ? ::fileno(stream_) : fd_;
  return direct_ && fd >= 0 && ::isatty(fd) == 1;
}

std::FILE* OutputFile::stream() {
  if (!stream_) {
    stream_ = ::fdopen(fd_, "w");
    if (!stream_) throw RenderError(systemFailure("cannot write", target_, errno));
    fd_ = -1;  // the stream owns it now
    buffer_ = std::make_unique<char[]>(streamBufferBytes);
    std::setvbuf(stream_, buffer_.get(), _IOFBF, streamBufferBytes);
  }
  return stream_;
}

void OutputFile::prepare() {
  if (!finished_) finish();
  if (direct_ || overwritten_ >= 0) return;
  if (staging_ >= 0) return claimRoomInTarget(staging_);
  if (renameWillBeRefused(destination_)) claimRoomInTarget(temporaryFd_);
}

void OutputFile::publish() {
  prepare();
  if (overwritten_ < 0 && !direct_ &&
      ::renameat(directory_, temporaryName(), directory_, nameOf(destination_).c_str()) != 0) {
    // Refused for a reason no look beforehand showed: written in place after all.
    const int error = errno;
    if (!replacingRefused(error)) throw RenderError(systemFailure("cannot write", target_, error));
    claimRoomInTarget(temporaryFd_);
  }
  if (overwritten_ >= 0) {
    copyIntoTarget(staging_ >= 0 ? staging_ : temporaryFd_);
    if (!temporary_.empty()) removeTemporaryFile(directory_, temporaryName(), temporaryFd_);
  }
  forgetTemporary(temporaryName());
  closeInPlaceFiles();
  published_ = true;
}

void publishTogether(std::initializer_list<OutputFile*> outputs) {
  const CleanupSignalsHeld held;
  for (OutputFile* output : outputs)
    if (output != nullptr) output->publish();
}

// The temporary's folder too, once the temporary is published or removed.
void OutputFile::closeInPlaceFiles() noexcept {
  for (int* fd : {&staging_, &temporaryFd_, &overwritten_, &directory_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

// Synced before the rename, so that a crash soon after cannot leave the target empty.
void OutputFile::finish() {
  bool written = true;
  int error = 0;
  if (stream_) {
    written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    error = written ? 0 : errno;
    fd_ = ::fileno(stream_);
  }
  // The unnamed staging file needs no sync: the copy out of it is synced.
  if (written && !direct_ && staging_ < 0 && ::fsync(fd_) != 0) {
    written = false;
    error = errno;
  }
  if (stream_) {
    if (std::fclose(stream_) != 0 && written) written = false, error = errno;
  } else if (::close(fd_) != 0 && written) {
    written = false;
    error = errno;
  }
  stream_ = nullptr;
  fd_ = -1;
  finished_ = true;
  if (!written) {
    const std::string where =
        stagingDirectory_.empty() ? "" : " (while it waited in " + stagingDirectory_ + ")";
    throw RenderError(systemFailure("cannot write", target_, error == 0 ? EIO : error) + where);
  }
}

// What is still buffered is dropped, not flushed: through a descriptor or a
// device it would deliver a whole picture from a run that failed.
void OutputFile::discard() noexcept {
  if (stream_) {
    ::__fpurge(stream_);
    std::fclose(stream_);
  }
  if (fd_ >= 0) ::close(fd_);
  // Room claimed past the end of the old content is given back.
  if (overwritten_ >= 0) ::ftruncate(overwritten_, overwrittenSize_);
  stream_ = nullptr;
  fd_ = -1;
  if (!direct_ && !temporary_.empty()) {
    removeTemporaryFile(directory_, temporaryName(), temporaryFd_);
    forgetTemporary(temporaryName());
  }
  closeInPlaceFiles();
}

// Its name in directory_: the temporary's path past its last slash.
const char* OutputFile::temporaryName() const {
  return temporary_.c_str() + (temporary_.rfind('/') + 1);
}

}  // namespace tilvera
