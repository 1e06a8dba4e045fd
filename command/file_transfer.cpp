#include "file_transfer.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>

#include "files/atomic_file.hpp"
#include "files/directory_sync.hpp"
#include "host/system_calls.hpp"
#include "host/write_all.hpp"
#include "messages.hpp"
#include "names/directory_of.hpp"
#include "naming_lock.hpp"
#include "run/stop.hpp"

namespace command {
namespace {

constexpr std::size_t kChunk = 1 << 20;  // between two looks for a Ctrl-Break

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
  if (!run::CtrlBreakPending()) return;
  host::Close(temp_fd);
  run::CtrlBreakStop();  // its hooks remove the temporary file (atomic_file.hpp)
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
    const host::WriteOutcome wrote =
        host::WriteAll(temp_fd, std::string_view(buffer.get(), static_cast<std::size_t>(got)));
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

Outcome Abandon(files::AtomicFile& file, int temp_fd, Outcome outcome) {
  host::Close(temp_fd);
  file.Abandon();
  return outcome;
}

// The copy named, but its directory cannot be synced: it may not be there after a power loss,
// and is no copy. A new file was taken away again, and the copy failed for the reason. One
// that replaced an old file stays under its name, told as what it is.
Outcome NotSynced(const std::string& target, const files::Committed& committed) {
  if (!committed.kept) return WriteOutcome(committed.error);
  Say("The copy replaced the file in " + names::DirectoryOf(target) +
      " under its name, but the directory may not have reached the disk: " +
      std::strerror(committed.error));
  return Outcome::kCreationError;
}

// The whole copy in `temp_fd`, synced, gets its name: the place asked again with the
// directory held, so that no other copy names a file of the same name meanwhile.
Outcome NameCopy(files::AtomicFile& file, int temp_fd, const Placement& first,
                 const std::function<Placement()>& again) {
  NamingLock lock(names::DirectoryOf(first.path), [temp_fd] { BreakDuringCopy(temp_fd); });
  HoldStopsToTheEnd();
  const Placement place = again();
  if (place.problem != Outcome::kCopied) return Abandon(file, temp_fd, place.problem);
  if (place.mode != first.mode) host::Fchmod(temp_fd, place.mode);
  file.Retarget(place.path);
  // The copy's directory entry is on the disk too, or the copy may not be there after a power
  // loss. The lock goes first: the name is given, and the sync may take long on a floppy.
  const files::Committed committed =
      file.Commit(temp_fd, {.naming = files::Naming::kLinkWhereFree,
                            .sync = files::Sync::kDirectory,
                            .directory_fd = lock.fd(),
                            .once_named = [&lock] { lock.Release(); }});
  return committed.error == 0 ? Outcome::kCopied : NotSynced(place.path, committed);
}

}  // namespace

Outcome TransferFile(int source_fd, const struct stat& source, const Placement& first,
                     const std::function<Placement()>& again) {
  files::AtomicFile file;
  const int temp_fd = file.Open(first.path, first.mode);
  if (temp_fd < 0) return WriteOutcome(errno);
  const Outcome copied = CopyBytes(source_fd, temp_fd);
  if (copied != Outcome::kCopied) return Abandon(file, temp_fd, copied);
  // A source that ends before the size it had when opened was cut short by another program
  // while it was copied: the part is no copy. Its offset is where the copy found its end.
  if (host::Lseek(source_fd, 0, SEEK_CUR) < source.st_size)
    return Abandon(file, temp_fd, Outcome::kReadFault);
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  host::Futimens(temp_fd, times);  // the copy is good even where times cannot be set
  // The bytes are on the disk before the copy is told copied: a floppy taken out then holds
  // the whole file.
  if (!files::SyncedToDisk(temp_fd)) return Abandon(file, temp_fd, DataWriteOutcome(errno));
  BreakDuringCopy(temp_fd);  // a Ctrl-C that came while the bytes were synced still stops it
  return NameCopy(file, temp_fd, first, again);
}

Outcome TransferFile(int source_fd, const struct stat& source, const std::string& target,
                     mode_t mode) {
  const Placement place{Outcome::kCopied, target, mode};
  // The same placement each time it is asked for: a copy, never a move.
  // NOLINTNEXTLINE(performance-no-automatic-move)
  return TransferFile(source_fd, source, place, [&place] { return place; });
}

}  // namespace command
