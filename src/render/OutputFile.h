#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

namespace tilvera {

// An output that appears whole or not at all. The content goes to a temporary
// file beside the target (created at once, so a bad path fails before any work
// is done), which publish() renames over the target; until then the target is
// untouched, and a file never published is removed. A folder renamed or moved
// meanwhile gets the output, or loses the temporary, where it then is. Some
// targets are written directly instead, since a rename would replace the wrong
// thing:
// - one of the program's own open descriptors named by path (/dev/stdout,
//   /dev/fd/N, /proc/self/fd/N, however spelt, also through a symbolic
//   link) is written through that descriptor, at its
//   present position, as a shell redirection means it: the file it leads to
//   is neither truncated nor replaced, and what else went there stays;
// - a target that exists and is neither a regular file nor a directory (a
//   pipe, a device) is opened and written, not replaced;
// - another process's descriptor (/proc/PID/fd/N) is written through the
//   program's own descriptor on the same file where it has one, else opened
//   and written (truncated, as by a shell's `>`), never replaced.
// A file replaced keeps its permission bits; one its user may not write is refused.
// A file that may be written but not replaced (its directory takes no new
// file, it is a mount point, or it is another user's file in a sticky
// directory) is overwritten in place once the content is whole: the content
// waits in an unnamed file in the temporary directory, or in the temporary
// beside it, and only the copy into the target can be cut short.
// A symbolic link is followed, also to a file that does not exist yet, so that
// the file it leads to is written, not the link replaced; a loop of links is refused.
class OutputFile {
 public:
  // Throws RenderError when the target is a directory, or a new file that its
  // directory does not take.
  explicit OutputFile(std::string target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& target() const { return target_; }
  // Written straight through to its target (a descriptor, a pipe, a device):
  // what it flushes has gone out, and nothing can take it back.
  bool writesThrough() const { return direct_; }
  // Written straight to a terminal, which shows what it is sent as it comes.
  bool isTerminal() const;
  // A buffered stream on the temporary file (or the direct target), for the content.
  std::FILE* stream();
  // Flushes, syncs and closes the content; throws RenderError on any failure.
  void finish();
  // Does what can still fail before anything is published: finishes the
  // content and, for a target overwritten in place, claims the room for it.
  // Preparing every output before publishing any keeps a late error from
  // leaving one output new and the other old.
  void prepare();
  // Renames the prepared content over the target (or copies it in); throws
  // RenderError on failure, leaving the target as it was.
  void publish();

 private:
  void openDirect(int flags = 0);
  void openDescriptor(int descriptor);
  void openTemporary(const std::optional<struct stat>& replaced);
  void openStaging(int directoryError);
  void claimRoomInTarget(int content);
  void copyIntoTarget(int content);
  void closeInPlaceFiles() noexcept;
  void discard() noexcept;
  const char* temporaryName() const;

  std::string target_;       // as the user named it, for messages
  std::string destination_;  // the file the rename replaces: the target, links resolved
  std::string temporary_;    // beside the destination; empty when staged elsewhere
  int fd_ = -1;
  // The destination's folder, opened as the temporary is made in it. The
  // temporary is published and removed through it, never by its path: a run
  // takes long enough for another process to rename or move the folder.
  int directory_ = -1;
  // The temporary beside the destination, held open till the end: it is read
  // back for an overwrite in place, and taken back before it is removed,
  // through this descriptor and never by its name, which another user may own
  // and put another file under.
  int temporaryFd_ = -1;
  // For an overwrite in place: the unnamed file in the temporary directory the
  // content waits in, and the target itself, its room claimed.
  int staging_ = -1;
  int overwritten_ = -1;
  off_t overwrittenSize_ = 0;
  std::string stagingDirectory_;
  std::FILE* stream_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  bool direct_ = false;
  bool finished_ = false;
  bool published_ = false;
};

// Publishes the outputs given (null ones skipped) in turn, with the signals
// that would end the run held till all are published: a signal between two
// would leave one output new and the other old.
void publishTogether(std::initializer_list<OutputFile*> outputs);

}  // namespace tilvera
