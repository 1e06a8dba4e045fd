// A file that takes its name whole: no one ever sees it under that name half written.
//
// It is written under no name (where the file system has unnamed files) or under a hidden
// name beside its target, ".NAME.XXXXXX", and given the target's name at Commit. Until then
// the target stays as it was. Every AtomicFile that has been opened is known to the stops: a
// stop removes its hidden name (Abandon is async-signal-safe too), and an unnamed file leaves
// nothing behind even when the program is killed outright.
#pragma once

#include <limits.h>
#include <sys/types.h>

#include <csignal>
#include <functional>
#include <string>

namespace files {

// How Commit gives the file its name.
enum class Naming {
  // By a hidden name renamed over the target: whatever file stands there is replaced.
  kRename,
  // An unnamed file straight under the target's name where no entry of that name stands, in
  // one step, so that nothing is ever left under another name; as kRename otherwise.
  kLinkWhereFree,
};

// What Commit puts on the disk once the file has its name.
enum class Sync {
  kNone,
  // The target's directory, whose entry names the file: without it a file made anew may not
  // be there after a power loss.
  kDirectory,
};

struct CommitOptions {
  Naming naming = Naming::kRename;
  Sync sync = Sync::kNone;
  int directory_fd = -1;  // the target's directory, open, for its sync; -1: opened by its path
  // Runs once the name is given, before the directory's sync (a lock on the naming let go).
  std::function<void()> once_named;
};

// How a Commit ended.
struct Committed {
  int error = 0;  // 0, or the errno of the step that failed
  // With an error: the file has its name all the same, for only the directory's sync failed
  // and the file was renamed over the target (an old file there is gone, and taking this one
  // away too would leave neither). Without it nothing of the file is left.
  bool kept = false;
};

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Opens a new file to become `target` (a host path), with permission bits `mode`. The
  // descriptor, or -1 with errno set.
  int Open(const std::string& target, mode_t mode);
  // The name Commit gives, where it is not the one Open was given: the same name in the same
  // directory, in another letter case found meanwhile.
  void Retarget(const std::string& target) { target_ = target; }
  // Gives the written file `fd` its target's name and closes it. Where a step fails the file
  // is taken away again (but see Committed::kept), and the target stays as it was.
  Committed Commit(int fd, const CommitOptions& options = {});
  // Takes the file away; the caller closes the descriptor.
  void Abandon() noexcept;
  bool active() const { return active_ != 0; }

 private:
  // Where the file stands once it is linked: under the hidden name, or its target's own.
  enum class Linked { kHidden, kAsTarget };

  static void RemoveAllForStop();
  void Register();
  int LinkUnnamed(int fd, Naming naming, Linked& linked);
  Committed Undo(int error, Linked linked);

  std::string target_;
  std::string template_;  // "dir/.NAME.XXXXXX"
  char temp_path_[PATH_MAX] = {};
  volatile std::sig_atomic_t named_ = 0;  // temp_path_ is there on the disk
  volatile std::sig_atomic_t active_ = 0;
  bool unnamed_ = false;  // not linked yet: nothing to remove
  bool registered_ = false;
  AtomicFile* next_ = nullptr;  // the stops' list of the files opened
  AtomicFile* previous_ = nullptr;
};

// The permission bits a file made new gets: 0666 less the umask, which is left as it was.
mode_t NewFileMode();

}  // namespace files
