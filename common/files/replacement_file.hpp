// A file that takes the place of another only once it is complete.
//
// It is written under no name (where the file system has unnamed files) or under a hidden
// name beside its target, ".NAME.XXXXXX", and renamed over the target at Commit. Until then
// the target stays as it was; a stop removes the hidden name (Abandon is async-signal-safe),
// and an unnamed file leaves nothing behind even when the program is killed outright.
#pragma once

#include <limits.h>
#include <sys/types.h>

#include <csignal>
#include <string>

namespace dos {

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Opens a new file to become `target` (a host path), with permission bits `mode`. The
  // descriptor, or -1 with errno set.
  int Open(const std::string& target, mode_t mode);
  // Gives the written file `fd` the target's name and closes it: 0, or the errno of the step
  // that failed (the temporary is removed then, and the target stays as it was).
  int Commit(int fd);
  // Takes the temporary away; the caller closes the descriptor.
  void Abandon() noexcept;
  bool active() const { return active_ != 0; }

 private:
  std::string target_;
  std::string template_;     // "dir/.NAME.XXXXXX"
  char temp_path_[PATH_MAX] = {};
  volatile std::sig_atomic_t named_ = 0;   // temp_path_ is there on the disk
  volatile std::sig_atomic_t active_ = 0;
  bool unnamed_ = false;     // not linked yet: nothing to remove
};

// The permission bits a file made new gets: 0666 less the umask.
mode_t NewFileMode();

}  // namespace dos
