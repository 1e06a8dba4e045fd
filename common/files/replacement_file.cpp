/*
 * Open makes either an unnamed file in the target's directory or a randomly named one beside it,
 * and returns its descriptor for the caller to write. Commit first links an unnamed file under a
 * hidden name, so both routes end in the same rename. Between the steps, named_ tells Abandon
 * whether temp_path_ has to be unlinked.
 */
#include "replacement_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "random_letters.hpp"
#include "stops_held.hpp"
#include "system_calls.hpp"

namespace dos {
namespace {

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// "/d/a.txt" gives "/d/.a.txt.XXXXXX": staying in the target's directory lets the final rename
// replace it in one step.
std::string HiddenTemplate(const std::string& target) {
  const auto slash = target.rfind('/');
  if (slash == std::string::npos) return "./." + target + ".XXXXXX";
  return target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".XXXXXX";
}

}  // namespace

// The umask can only be read by setting it, so it is put back at once; 022 gives 0644.
mode_t NewFileMode() {
  const mode_t mask = host::Umask(0);
  host::Umask(mask);
  return 0666 & ~mask;
}

int ReplacementFile::Open(const std::string& target, mode_t mode) {
  Abandon();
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
    fd = host::Open(DirectoryOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0) unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
  }
  if (fd >= 0) {
    unnamed_ = true;
  } else {
    if (!unsupported) return -1;
    // Held until named_ is set: a stop just after the creation would otherwise leave a file that
    // Abandon does not know of.
    const StopsHeld held;
    fd = host::Mkostemp(temp_path_, O_CLOEXEC);
    if (fd < 0) return -1;
    named_ = 1;
    unnamed_ = false;
  }
  host::Fchmod(fd, mode);  // some file systems keep no modes: not a failure
  active_ = 1;
  return fd;
}

int ReplacementFile::Commit(int fd) {
  if (unnamed_) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
      std::memcpy(temp_path_, template_.c_str(), template_.size() + 1);
      // Linkat never replaces an existing name, so a taken one gives EEXIST and fresh letters are
      // drawn, 100 tries at most.
      if (!FillRandomLetters(temp_path_ + template_.size() - 6, 6)) {
        error = errno;
        break;
      }
      const StopsHeld held;
      if (host::Linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp_path_, AT_SYMLINK_FOLLOW) == 0) {
        named_ = 1;
        error = 0;
      } else {
        error = errno;
      }
    }
    if (error != 0) {
      host::Close(fd);
      Abandon();
      return error;
    }
    unnamed_ = false;
  }
  // A file system that reports its write errors only now (a network drive) does it here.
  if (host::Close(fd) != 0 && errno != EINTR) {
    // Kept before Abandon, whose unlink may change errno.
    const int error = errno;
    Abandon();
    return error;
  }
  const StopsHeld held;
  if (host::Rename(temp_path_, target_.c_str()) != 0) {
    const int error = errno;
    Abandon();
    return error;
  }
  named_ = 0;
  active_ = 0;
  return 0;
}

void ReplacementFile::Abandon() noexcept {
  if (named_) host::Unlink(temp_path_);
  named_ = 0;
  active_ = 0;
  unnamed_ = false;
}

}  // namespace dos
