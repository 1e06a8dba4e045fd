#include "file_transfer.hpp"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "messages.hpp"
#include "naming_lock.hpp"
#include "random_letters.hpp"
#include "stop.hpp"
#include "stops_held.hpp"
#include "write_all.hpp"
#include "system_calls.hpp"

namespace command {
namespace {

constexpr std::size_t kChunk = 1 << 20;  // between two looks for a Ctrl-Break

// The temporary file being written. Its stop hook runs from SIGTERM's and SIGHUP's handler,
// which can reach nothing a caller holds: so this one value stands at file scope.
struct TempAtStop {
  char path[PATH_MAX];
  volatile std::sig_atomic_t armed = 0;
  bool hook_added = false;
};
TempAtStop temp;

void RemoveTempAtStop() {
  if (temp.armed) host::Unlink(temp.path);
  temp.armed = 0;
}

Outcome WriteOutcome(int errno_value) {
  switch (errno_value) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return Outcome::kNoSpace;
    case EACCES:
    case EPERM:
    case EROFS: return Outcome::kAccessDenied;
    case ENOENT:
    case ENOTDIR: return Outcome::kPathNotFound;
    default: return Outcome::kCreationError;
  }
}

// A write into the file this program created and opened itself cannot be refused for want
// of permission: some FAT drivers report a full disk that way (after a short write).
Outcome DataWriteOutcome(int errno_value) {
  if (errno_value == EPERM || errno_value == EACCES) return Outcome::kNoSpace;
  return WriteOutcome(errno_value);
}

// "dir/.NAME.XXXXXX": hidden, and never the name a later look-up of NAME could match.
bool MakeTempName(const std::string& target) {
  const auto slash = target.rfind('/');
  std::string name = slash == std::string::npos
                         ? "./." + target
                         : target.substr(0, slash + 1) + "." + target.substr(slash + 1);
  name += ".XXXXXX";
  if (name.size() >= sizeof temp.path) return false;
  std::memcpy(temp.path, name.c_str(), name.size() + 1);
  return true;
}

// From its naming on the copy is done but for being told: a stop now would leave a whole copy
// under its name while the exit code said it did not arrive, and the copier would copy it again
// onto the next floppy. So Ctrl-C, SIGTERM and SIGHUP wait from here to the end of the run,
// which tells the copy copied (or takes it away again where its name could not be made safe).
void HoldStopsToTheEnd() {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGHUP);
  host::Sigprocmask(SIG_BLOCK, &stops, nullptr);
}

void BreakDuringCopy(int temp_fd) {
  if (!dos::CtrlBreakPending()) return;
  host::Close(temp_fd);
  dos::CtrlBreakStop();  // its hooks remove the temporary file
}

// Plain reads and writes where the kernel cannot copy between the two files itself.
Outcome CopyByBuffer(int source_fd, int temp_fd) {
  const auto buffer = std::make_unique_for_overwrite<char[]>(kChunk);
  for (;;) {
    BreakDuringCopy(temp_fd);
    const ssize_t got = host::Read(source_fd, buffer.get(), kChunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Outcome::kReadFault;
    if (got == 0) return Outcome::kCopied;
    const dos::WriteOutcome wrote =
        dos::WriteAll(temp_fd, std::string_view(buffer.get(), static_cast<std::size_t>(got)));
    // A write that takes nothing of a regular file is a full disk.
    if (!wrote.complete) return DataWriteOutcome(wrote.error != 0 ? wrote.error : ENOSPC);
  }
}

// Some kernels refuse a copy at the file size limit before they look for the source's end: a
// file exactly as large as the limit has then fitted, and only a byte still to come is full.
bool SourceAtItsEnd(int source_fd) {
  const off_t at = host::Lseek(source_fd, 0, SEEK_CUR);
  if (at < 0) return false;
  char next = 0;
  return host::Pread(source_fd, &next, 1, at) == 0;
}

Outcome CopyBytes(int source_fd, int temp_fd) {
  for (;;) {
    BreakDuringCopy(temp_fd);
    const ssize_t copied = host::CopyFileRange(source_fd, nullptr, temp_fd, nullptr, kChunk, 0);
    if (copied > 0) continue;
    if (copied == 0) return Outcome::kCopied;
    switch (errno) {
      case EINTR: continue;
      case EXDEV:
      case EINVAL:
      case ENOSYS:
      case EOPNOTSUPP:
      case EBADF:
      case EPERM: return CopyByBuffer(source_fd, temp_fd);  // both offsets are still in step
      case EIO: return Outcome::kReadFault;
      case EFBIG:
        if (SourceAtItsEnd(source_fd)) return Outcome::kCopied;
        return Outcome::kNoSpace;
      default: return DataWriteOutcome(errno);
    }
  }
}

// A file system that cannot sync a file (EINVAL) has nothing of it waiting to be written.
bool Synced(int fd) { return host::Fsync(fd) == 0 || errno == EINVAL; }

bool DirectorySynced(const std::string& target) {
  const auto slash = target.rfind('/');
  const std::string directory =
      slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const int fd = host::Open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = Synced(fd);
  const int error = errno;
  host::Close(fd);
  errno = error;
  return synced;
}

Outcome Abandon(int temp_fd, Outcome outcome) {
  if (temp_fd >= 0) host::Close(temp_fd);
  if (temp.armed) host::Unlink(temp.path);
  temp.armed = 0;
  return outcome;
}

// A file with no name in the destination directory: whatever kills the program then, even
// SIGKILL, nothing is left behind. -1 where the file system or the kernel has no such files
// (a FAT floppy), with errno saying whether that is all.
int OpenUnnamed(const std::string& target, mode_t mode, bool& unsupported) {
  unsupported = true;
  if (host::Access("/proc/self/fd", X_OK) != 0) return -1;  // it could not be named later
  const auto slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const int fd = host::Open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) unsupported = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
  return fd;
}

enum class Naming { kNamedAsTarget, kNamedHidden, kFailed };

// The unnamed file gets its name. Where no entry of the target's name stands, that name
// itself, in one step: nothing is ever left under another name, whatever kills the program.
// Otherwise a hidden name beside the target, from which it is renamed over the old entry (a
// SIGKILL between the two leaves that hidden name behind).
Naming NameUnnamed(int fd, const std::string& target, const std::string& template_name) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  if (host::Linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return Naming::kNamedAsTarget;
  if (errno != EEXIST) return Naming::kFailed;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::memcpy(temp.path, template_name.c_str(), template_name.size() + 1);
    if (!dos::FillRandomLetters(temp.path + template_name.size() - 6, 6)) return Naming::kFailed;
    const dos::StopsHeld held;
    if (host::Linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp.path, AT_SYMLINK_FOLLOW) == 0) {
      temp.armed = 1;
      return Naming::kNamedHidden;
    }
    if (errno != EEXIST) return Naming::kFailed;
  }
  return Naming::kFailed;
}

// The copy, named: its directory's entry is on the disk too, or the copy may not be there
// after a power loss, and is no copy. A new file is taken away again: nothing is left that
// was not there. One that replaced an old file stays under its name, told as what it is: the
// old file is gone already, and taking the copy away too would leave neither.
Outcome SyncNamed(const std::string& target, int directory_fd, bool replaced) {
  const bool synced = directory_fd >= 0 ? Synced(directory_fd) : DirectorySynced(target);
  if (synced) return Outcome::kCopied;
  const int error = errno;
  if (!replaced) {
    host::Unlink(target.c_str());
    return WriteOutcome(error);
  }
  const auto slash = target.rfind('/');
  Say("The copy replaced the file in " +
      (slash == std::string::npos ? std::string(".") : target.substr(0, slash)) +
      " under its name, but the directory may not have reached the disk: " +
      std::strerror(error));
  return Outcome::kCreationError;
}

// The whole copy in `temp_fd`, synced, gets its name: the place asked again with the
// directory held, so that no other copy names a file of the same name meanwhile.
Outcome NameCopy(int temp_fd, bool unnamed, const std::string& template_name,
                 const Placement& first, const std::function<Placement()>& again) {
  const auto slash = first.path.rfind('/');
  NamingLock lock(slash == std::string::npos ? "." : first.path.substr(0, slash + 1),
                  [temp_fd] { BreakDuringCopy(temp_fd); });
  HoldStopsToTheEnd();
  const Placement place = again();
  if (place.problem != Outcome::kCopied) return Abandon(temp_fd, place.problem);
  if (place.mode != first.mode) host::Fchmod(temp_fd, place.mode);
  const std::string& target = place.path;
  const Naming naming = unnamed ? NameUnnamed(temp_fd, target, template_name)
                                : Naming::kNamedHidden;
  if (naming == Naming::kFailed) return Abandon(temp_fd, WriteOutcome(errno));
  if (naming == Naming::kNamedAsTarget) {
    if (host::Close(temp_fd) != 0 && errno != EINTR) {
      const Outcome failed = WriteOutcome(errno);
      host::Unlink(target.c_str());  // the data may not all be there, and nothing was replaced
      return failed;
    }
  } else {
    if (host::Close(temp_fd) != 0 && errno != EINTR) return Abandon(-1, WriteOutcome(errno));
    if (host::Rename(temp.path, target.c_str()) != 0) return Abandon(-1, WriteOutcome(errno));
    temp.armed = 0;
  }
  lock.Release();  // the name is given; the sync may take long on a floppy
  return SyncNamed(target, lock.fd(), naming == Naming::kNamedHidden);
}

}  // namespace

Outcome TransferFile(int source_fd, const struct stat& source, const Placement& first,
                     const std::function<Placement()>& again) {
  if (!temp.hook_added) {
    dos::AddStopHook(RemoveTempAtStop);
    temp.hook_added = true;
  }
  const std::string& target = first.path;
  const mode_t mode = first.mode;
  if (!MakeTempName(target)) return Outcome::kCreationError;
  const std::string template_name = temp.path;
  bool unsupported = false;
  int temp_fd = OpenUnnamed(target, mode, unsupported);
  const bool unnamed = temp_fd >= 0;
  if (!unnamed) {
    if (!unsupported) return WriteOutcome(errno);
    const dos::StopsHeld held;
    temp_fd = host::Mkostemp(temp.path, O_CLOEXEC);
    if (temp_fd < 0) return WriteOutcome(errno);
    temp.armed = 1;
  }

  host::Fchmod(temp_fd, mode);  // some file systems keep no modes: not a failure
  const Outcome copied = CopyBytes(source_fd, temp_fd);
  if (copied != Outcome::kCopied) return Abandon(temp_fd, copied);
  // A source that ends before the size it had when opened was cut short by another program
  // while it was copied: the part is no copy. Its offset is where the copy found its end.
  if (host::Lseek(source_fd, 0, SEEK_CUR) < source.st_size)
    return Abandon(temp_fd, Outcome::kReadFault);
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  host::Futimens(temp_fd, times);  // the copy is good even where times cannot be set
  // The bytes are on the disk before the copy is told copied: a floppy taken out then holds
  // the whole file.
  if (!Synced(temp_fd)) return Abandon(temp_fd, DataWriteOutcome(errno));
  BreakDuringCopy(temp_fd);  // a Ctrl-C that came while the bytes were synced still stops it
  return NameCopy(temp_fd, unnamed, template_name, first, again);
}

Outcome TransferFile(int source_fd, const struct stat& source, const std::string& target,
                     mode_t mode) {
  const Placement place{Outcome::kCopied, target, mode};
  // The same placement each time it is asked for: a copy, never a move.
  // NOLINTNEXTLINE(performance-no-automatic-move)
  return TransferFile(source_fd, source, place, [&place] { return place; });
}

}  // namespace command
