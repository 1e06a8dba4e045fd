#include "files/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/directory_sync.hpp"
#include "host/random_letters.hpp"
#include "host/system_calls.hpp"
#include "names/directory_of.hpp"
#include "run/stop.hpp"
#include "run/stops_held.hpp"

namespace files {
namespace {

// The files opened, for the stop hook that removes their hidden names: it runs from SIGTERM's
// and SIGHUP's handler, which can reach nothing a caller holds, so this one value stands at
// file scope. The list changes with the stop signals held: a handler never sees it half
// changed. Its links are in the files themselves, so it needs nothing taken down at exit.
struct OpenedFiles {
  AtomicFile* first = nullptr;
  bool stop_hook_added = false;
};
OpenedFiles opened;

constexpr int kNamingAttempts = 100;  // hidden names taken by others as fast as they go

// "dir/.NAME.XXXXXX": hidden, and never the name a later look-up of NAME could match.
std::string HiddenTemplate(const std::string& target) {
  const auto slash = target.rfind('/');
  if (slash == std::string::npos) return "./." + target + ".XXXXXX";
  return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".XXXXXX";
}

}  // namespace

mode_t NewFileMode() {
  const mode_t mask = host::Umask(0);
  host::Umask(mask);
  return 0666 & ~mask;
}

AtomicFile::~AtomicFile() {
  if (!registered_) return;
  const run::StopsHeld held;
  (previous_ != nullptr ? previous_->next_ : opened.first) = next_;
  if (next_ != nullptr) next_->previous_ = previous_;
}

void AtomicFile::Register() {
  if (registered_) return;
  if (!opened.stop_hook_added) {
    run::AddStopHook(RemoveAllForStop);
    opened.stop_hook_added = true;
  }
  const run::StopsHeld held;
  next_ = opened.first;
  if (next_ != nullptr) next_->previous_ = this;
  opened.first = this;
  registered_ = true;
}

// The hidden names go; each file stays active, so that whoever holds it still knows it has
// nothing of its own to write at the stop.
void AtomicFile::RemoveAllForStop() {
  for (AtomicFile* file = opened.first; file != nullptr; file = file->next_) {
    if (file->named_) host::Unlink(file->temp_path_);
    file->named_ = 0;
  }
}

int AtomicFile::Open(const std::string& target, mode_t mode) {
  Abandon();
  Register();
  target_ = target;
  template_ = HiddenTemplate(target);
  if (template_.size() >= sizeof temp_path_) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(temp_path_, template_.c_str(), template_.size() + 1);
  int fd = -1;
  bool unsupported = true;  // no unnamed files here: a hidden name instead
  // An unnamed file can be named later only through /proc.
  if (host::Access("/proc/self/fd", X_OK) == 0) {
    fd = host::Open(names::DirectoryOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
  }
  if (fd >= 0) {
    unnamed_ = true;
  } else {
    if (!unsupported) return -1;
    const run::StopsHeld held;
    fd = host::Mkostemp(temp_path_, O_CLOEXEC);
    if (fd < 0) return -1;
    named_ = 1;
    unnamed_ = false;
  }
  host::Fchmod(fd, mode);  // some file systems keep no modes: not a failure
  active_ = 1;
  return fd;
}

// The unnamed file `fd` gets a name: its target's where `naming` asks for that and no entry
// stands there, a hidden one otherwise. 0, or the errno of the failure.
int AtomicFile::LinkUnnamed(int fd, Naming naming, Linked& linked) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  if (naming == Naming::kLinkWhereFree) {
    if (host::Linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      linked = Linked::kAsTarget;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  int error = EEXIST;
  for (int attempt = 0; attempt < kNamingAttempts && error == EEXIST; ++attempt) {
    std::memcpy(temp_path_, template_.c_str(), template_.size() + 1);
    if (!host::FillRandomLetters(temp_path_ + template_.size() - 6, 6)) return errno;
    const run::StopsHeld held;
    if (host::Linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp_path_, AT_SYMLINK_FOLLOW) == 0) {
      named_ = 1;
      linked = Linked::kHidden;
      return 0;
    }
    error = errno;
  }
  return error;
}

// A step after the linking failed with `error`: the file goes, under whichever name it has
// (one under its target's own replaced nothing).
Committed AtomicFile::Undo(int error, Linked linked) {
  if (linked == Linked::kAsTarget) host::Unlink(target_.c_str());
  Abandon();
  return {error, false};
}

Committed AtomicFile::Commit(int fd, const CommitOptions& options) {
  Linked linked = Linked::kHidden;
  if (unnamed_) {
    if (const int error = LinkUnnamed(fd, options.naming, linked); error != 0) {
      host::Close(fd);
      Abandon();
      return {error, false};
    }
    unnamed_ = false;
  }
  // A file system that reports its write errors only now (a network drive) does it here.
  if (host::Close(fd) != 0 && errno != EINTR) return Undo(errno, linked);
  if (linked == Linked::kHidden) {
    const run::StopsHeld held;
    if (host::Rename(temp_path_, target_.c_str()) != 0) return Undo(errno, linked);
    named_ = 0;
  }
  active_ = 0;
  if (options.once_named) options.once_named();
  if (options.sync == Sync::kNone) return {};
  const bool synced =
      options.directory_fd >= 0 ? SyncedToDisk(options.directory_fd) : DirectorySynced(target_);
  if (synced) return {};
  const int error = errno;
  if (linked == Linked::kHidden) return {error, true};
  host::Unlink(target_.c_str());  // a new file that may not be there after a power loss
  return {error, false};
}

void AtomicFile::Abandon() noexcept {
  if (named_) host::Unlink(temp_path_);
  named_ = 0;
  active_ = 0;
  unnamed_ = false;
}

}  // namespace files
