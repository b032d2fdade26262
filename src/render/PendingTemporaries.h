#pragma once

#include <signal.h>

namespace tilvera {

// The temporary files of outputs not yet published, which a signal that ends
// the run removes on its way out: each by its name in its folder, open as
// `directory`, which finds it wherever the folder has been moved meanwhile.
// The name must stay valid, and the descriptors open, till forgotten. Called
// with the cleanup signals held.
void rememberTemporary(int directory, const char* name, int fd);
void forgetTemporary(const char* name);

// Removes a temporary file; safe in a signal handler. One given to another
// user in a sticky directory is no longer this user's to remove there when
// root lacks the right over other users' files: it is taken back first,
// through its descriptor (its name may by then lead to another file), which
// the right that gave it away allows.
void removeTemporaryFile(int directory, const char* name, int fd);

// Makes the terminating signals a run may get (SIGINT, SIGTERM, SIGHUP, SIGPIPE,
// SIGQUIT, the alarms and CPU limit, SIGUSR1/2) remove the temporary files of
// outputs not yet published before the process dies of the signal; SIGXFSZ is
// ignored, so that a file size limit fails the write instead.
void removeTemporaryOutputsOnSignal();

// Holds those signals back while it lives: one that comes between a temporary's
// creation and its being remembered then waits, and removes it after all.
class CleanupSignalsHeld {
 public:
  CleanupSignalsHeld();
  ~CleanupSignalsHeld();
  CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
  CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace tilvera
