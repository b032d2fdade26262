#include "render/OutputFile.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "render/OpenFile.h"
#include "render/RenderError.h"

namespace tilvera {

namespace {

// A trace of a large tree runs to megabytes; a large buffer keeps it to a few writes a tree.
constexpr std::size_t streamBufferBytes = std::size_t{1} << 20;

// Temporary files not yet published or removed, visible to the signal handler.
std::array<std::atomic<const char*>, 4> pendingTemporaries{};

void remember(const char* path) {
  for (auto& slot : pendingTemporaries) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, path)) return;
  }
}

void forget(const char* path) {
  for (auto& slot : pendingTemporaries) {
    const char* expected = path;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
  }
}

// The signals that end a run and take its temporaries with them. SIGPIPE too:
// a trace piped into a reader that stops early (head) ends the run that way,
// and a PNG not yet published must not stay behind.
constexpr std::array cleanupSignals{SIGINT,  SIGTERM, SIGHUP,  SIGPIPE,   SIGQUIT, SIGALRM,
                                    SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

// Holds those signals back while it lives: one that comes between a temporary's
// creation and its being remembered then waits, and removes it after all.
class CleanupSignalsHeld {
 public:
  CleanupSignalsHeld() {
    sigset_t held;
    ::sigemptyset(&held);
    for (int signalNumber : cleanupSignals) ::sigaddset(&held, signalNumber);
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~CleanupSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
  CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

extern "C" void removeTemporariesAndDie(int signalNumber) {
  for (auto& slot : pendingTemporaries)
    if (const char* path = slot.load()) ::unlink(path);
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

std::string failure(const char* doing, const std::string& path, int error) {
  return std::string(doing) + " " + path + ": " + std::strerror(error);
}

// Beside the target, so that the final rename stays within one file system;
// hidden, so that a listing in the middle of a run does not show it. The name
// is cut short where the dot and the random suffix would take a name of the
// longest length the file system allows beyond it.
std::string temporaryTemplate(const std::string& target) {
  constexpr std::string_view suffix = ".XXXXXX";
  constexpr std::size_t longestName = NAME_MAX - 1 - suffix.size();
  const auto slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return directory + "." + name.substr(0, longestName) + std::string(suffix);
}

// mkstemp creates the file readable by its owner alone; the output gets the
// mode any new file would get, or takes the place of the file it replaces:
// the same mode, and the same owner and group as far as this user may give
// them away (root may; anybody else may only choose among their own groups).
// The owner goes first: a change of owner clears the set-id bits.
void giveOwnerAndMode(int fd, const std::optional<struct stat>& replaced) {
  if (replaced) {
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

// As many links in a row as the kernel follows before it gives up with ELOOP.
constexpr int maxLinksFollowed = 40;

std::string directoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// The path with its directory resolved, so that other spellings of a
// descriptor's name (//dev/stdout, /dev/./stdout, ../../dev/fd/1) read as the
// usual one; /dev/fd itself resolves to /proc/<this process>/fd.
std::optional<std::string> withDirectoryResolved(const std::string& path) {
  std::array<char, PATH_MAX> resolved{};
  if (::realpath(directoryOf(path).c_str(), resolved.data()) == nullptr) return std::nullopt;
  return std::string(resolved.data()) + "/" + nameOf(path);
}

// The descriptors open when the program started, the only ones a user can
// mean by /dev/fd/N: a temporary the program made itself may since have taken
// the number of one that was closed, and an output would be written into it.
constexpr int descriptorsNoted = 1024;
std::bitset<descriptorsNoted> openAtStart;
bool openAtStartNoted = false;

bool wasOpenAtStart(int descriptor) {
  return !openAtStartNoted || descriptor >= descriptorsNoted || openAtStart[descriptor];
}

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

std::optional<int> descriptorSpelledAs(const std::string& path) {
  if (const std::optional<int> descriptor = namedDescriptor(path)) return descriptor;
  const std::optional<std::string> resolved = withDirectoryResolved(path);
  if (!resolved) return std::nullopt;
  const std::optional<ProcessDescriptorPath> inProcess = processDescriptorPath(*resolved);
  if (!inProcess) return namedDescriptor(*resolved);
  const std::optional<int> number = namedDescriptor("/proc/self/fd/" + inProcess->name);
  if (inProcess->process == "/proc/" + std::to_string(::getpid())) return number;
  return ownDescriptorOnTheSameFile(path, number.value_or(-1));
}

// Where a symbolic link leads, a relative target taken from the link's own
// directory; nothing when the path is no link (or one that cannot be read).
std::optional<std::string> linkTarget(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return std::nullopt;
  std::array<char, PATH_MAX> target{};
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return std::nullopt;
  const std::string_view link(target.data(), static_cast<std::size_t>(length));
  const auto slash = path.rfind('/');
  return link.front() == '/' || slash == std::string::npos
             ? std::string(link)
             : path.substr(0, slash + 1) + std::string(link);
}

bool isProcessDescriptor(const std::string& path) {
  const std::optional<std::string> resolved = withDirectoryResolved(path);
  return resolved && processDescriptorPath(*resolved);
}

// What the path, or a link on the way to the file it leads to, names first:
// one of the program's own descriptors, or a descriptor of another process,
// whose open file is to be written as a shell's redirection writes it, never
// replaced by a rename. The chain stops at either, before the descriptor's own
// link, which leads to whatever file happens to be behind it.
struct DescriptorReached {
  std::optional<int> own;
  bool another = false;
};

DescriptorReached descriptorReachedBy(std::string path) {
  for (int followed = 0; followed <= maxLinksFollowed; ++followed) {
    if (const std::optional<int> descriptor = descriptorSpelledAs(path)) return {descriptor};
    if (isProcessDescriptor(path)) return {std::nullopt, true};
    std::optional<std::string> next = linkTarget(path);
    if (!next) return {};
    path = std::move(*next);
  }
  return {};
}

// A rename replaces a symbolic link itself; the user means the file it points
// to, even one that does not exist yet. Empty for a chain too long to follow (a loop).
std::optional<std::string> linkChainEnd(std::string path) {
  for (int followed = 0;; ++followed) {
    std::optional<std::string> next = linkTarget(path);
    if (!next) return path;
    if (followed == maxLinksFollowed) return std::nullopt;
    path = std::move(*next);
  }
}

bool sameInode(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The ways a rename refuses to replace a file that may still be written: a
// mount point (EBUSY), another user's file in a sticky directory (EPERM), a
// file bound in from another file system (EXDEV).
bool replacingRefused(int error) {
  return error == EBUSY || error == EPERM || error == EXDEV;
}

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

// What a look beforehand shows of a rename that will be refused; anything
// else is found only by the rename itself.
bool renameWillBeRefused(const std::string& path) {
  return stickyFolderRefusesRename(path) || isMountPoint(path);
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
  if (!resolved) throw RenderError(failure("cannot write", target_, ELOOP));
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
      throw RenderError(failure("cannot write", target_, errno));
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
  if (fd_ < 0) throw RenderError(failure("cannot write", target_, errno));
}

// A copy of the descriptor, so that finishing closes the copy and leaves the
// descriptor itself open; it shares the position, so the output goes on where
// the descriptor stood.
void OutputFile::openDescriptor(int descriptor) {
  if (!wasOpenAtStart(descriptor)) throw RenderError(failure("cannot write", target_, EBADF));
  const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) throw RenderError(failure("cannot write", target_, errno));
  if ((::fcntl(copy, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    ::close(copy);
    throw RenderError(failure("cannot write", target_, EBADF));
  }
  direct_ = true;
  fd_ = copy;
}

void OutputFile::openTemporary(const std::optional<struct stat>& replaced) {
  // The shortened temporary name would pass; the rename at the end would not.
  if (nameOf(destination_).size() > NAME_MAX)
    throw RenderError(failure("cannot write", target_, ENAMETOOLONG));
  temporary_ = temporaryTemplate(destination_);
  {
    const CleanupSignalsHeld held;
    fd_ = ::mkstemp(temporary_.data());
    if (fd_ >= 0) remember(temporary_.c_str());
  }
  if (fd_ < 0) {
    // A directory that takes no new file may still hold a file this user may
    // write, as a shell's `>` would: the content waits elsewhere.
    const int error = errno;
    temporary_.clear();
    if (replaced && (error == EACCES || error == EPERM)) return openStaging(error);
    throw RenderError(failure("cannot write", target_, error));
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
    throw RenderError(failure("cannot write", target_, directoryError) +
                      " (its folder takes no new file, and " +
                      failure("the content cannot wait in", directory, stagingError) + ")");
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
  if (::fstat(content, &status) != 0) throw RenderError(failure("cannot write", target_, errno));
  const int target = ::open(destination_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (target < 0) throw RenderError(failure("cannot write", target_, errno));
  OpenFile opened(target);
  struct stat old {};
  if (::fstat(target, &old) != 0) throw RenderError(failure("cannot write", target_, errno));
  if (!S_ISREG(old.st_mode)) throw RenderError(target_ + ": is no longer a regular file");
  if (status.st_size > 0 && ::fallocate(target, FALLOC_FL_KEEP_SIZE, 0, status.st_size) != 0 &&
      (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
    throw RenderError(failure("cannot write", target_, errno));
  overwritten_ = opened.release();
  overwrittenSize_ = old.st_size;
}

// The file keeps its owner and mode, being the same file. A signal that comes
// meanwhile waits for the copy to end: cut short, the file would be neither
// the old one nor the new.
void OutputFile::copyIntoTarget(int content) {
  const CleanupSignalsHeld held;
  struct stat status {};
  if (::fstat(content, &status) != 0) throw RenderError(failure("cannot write", target_, errno));
  const off_t size = status.st_size;
  if (!buffer_) buffer_ = std::make_unique<char[]>(streamBufferBytes);
  for (off_t done = 0; done < size;) {
    const ssize_t got = ::pread(content, buffer_.get(), streamBufferBytes, done);
    if (got <= 0) throw RenderError(failure("cannot write", target_, got == 0 ? EIO : errno));
    for (ssize_t put = 0; put < got;) {
      const ssize_t wrote = ::pwrite(overwritten_, buffer_.get() + put, got - put, done + put);
      if (wrote < 0) throw RenderError(failure("cannot write", target_, errno));
      put += wrote;
    }
    done += got;
  }
  if (::ftruncate(overwritten_, size) != 0 || ::fsync(overwritten_) != 0)
    throw RenderError(failure("cannot write", target_, errno));
}

std::FILE* OutputFile::stream() {
  if (!stream_) {
    stream_ = ::fdopen(fd_, "w");
    if (!stream_) throw RenderError(failure("cannot write", target_, errno));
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
  if (renameWillBeRefused(destination_)) {
    content_ = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    if (content_ < 0) throw RenderError(failure("cannot write", target_, errno));
    claimRoomInTarget(content_);
  }
}

void OutputFile::publish() {
  prepare();
  if (overwritten_ < 0 && !direct_ && ::rename(temporary_.c_str(), destination_.c_str()) != 0) {
    // Refused for a reason no look beforehand showed: written in place after all.
    const int error = errno;
    content_ = replacingRefused(error) ? ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (content_ < 0) throw RenderError(failure("cannot write", target_, error));
    claimRoomInTarget(content_);
  }
  if (overwritten_ >= 0) {
    copyIntoTarget(staging_ >= 0 ? staging_ : content_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
  }
  forget(temporary_.c_str());
  closeInPlaceFiles();
  published_ = true;
}

void publishTogether(std::initializer_list<OutputFile*> outputs) {
  const CleanupSignalsHeld held;
  for (OutputFile* output : outputs)
    if (output != nullptr) output->publish();
}

void OutputFile::closeInPlaceFiles() noexcept {
  for (int* fd : {&staging_, &content_, &overwritten_}) {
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
    throw RenderError(failure("cannot write", target_, error == 0 ? EIO : error) + where);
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
  closeInPlaceFiles();
  stream_ = nullptr;
  fd_ = -1;
  if (direct_ || temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  forget(temporary_.c_str());
}

bool namesSameFile(const std::string& a, const std::string& b) {
  // Links resolved, so that a link to a file not yet written is seen as that file.
  const std::string endA = linkChainEnd(a).value_or(a), endB = linkChainEnd(b).value_or(b);
  return a == b || endA == endB || sameInode(endA, endB) ||
         (nameOf(endA) == nameOf(endB) && sameInode(directoryOf(endA), directoryOf(endB)));
}

void noteDescriptorsOpenAtStart() {
  for (int descriptor = 0; descriptor < descriptorsNoted; ++descriptor)
    openAtStart[descriptor] = ::fcntl(descriptor, F_GETFD) != -1;
  openAtStartNoted = true;
}

void removeTemporaryOutputsOnSignal() {
  // A signal the program was started with ignored stays ignored: nohup's
  // SIGHUP must not end the run, and with SIGPIPE ignored the write fails and
  // says so.
  for (int signalNumber : cleanupSignals) {
    struct sigaction current {};
    if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
      continue;
    std::signal(signalNumber, removeTemporariesAndDie);
  }
  // Past a file size limit the write then fails with EFBIG and is reported
  // like any other write error, instead of the signal ending the run.
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace tilvera
