#include "drive_slot.hpp"

#include "host/system_calls.hpp"
#include "run/stops_held.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace floppy {

Slot ReadSlot(char drive) {
  Slot slot;
  slot.drive = drive;
  slot.variable = std::string("DOS_DRIVE_") + drive;
  const char* value = host::Getenv(slot.variable.c_str());
  if (value == nullptr || *value == '\0') return slot;
  slot.path = value;
  struct stat st {};
  if (host::Lstat(value, &st) != 0) {
    // Only a path that is not there is an empty drive.
    if (errno == ENOENT) {
      slot.kind = SlotKind::kEmpty;
    } else {
      slot.kind = SlotKind::kUnreadable;
      slot.problem =
          "cannot look at " + slot.variable + "=" + slot.path + ": " + std::strerror(errno);
    }
    return slot;
  }
  if (S_ISLNK(st.st_mode)) {
    char target[PATH_MAX] = {};
    const ssize_t length = host::Readlink(value, target, sizeof target - 1);
    slot.kind = SlotKind::kLink;
    slot.target.assign(target, length > 0 ? static_cast<std::size_t>(length) : 0);
    return slot;
  }
  slot.kind = S_ISDIR(st.st_mode) ? SlotKind::kDirectory : SlotKind::kOther;
  return slot;
}

namespace {

// `directory` and every directory above it that is not there yet; false with errno set.
bool MakeDirectories(const std::filesystem::path& directory) {
  struct stat st {};
  if (host::Stat(directory.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  if (errno != ENOENT) return false;
  const std::filesystem::path above = directory.parent_path();
  if (!above.empty() && above != directory && !MakeDirectories(above)) return false;
  return host::Mkdir(directory.c_str(), 0777) == 0 || errno == EEXIST;
}

}  // namespace

bool PutInSlot(const Slot& slot, const std::string& image, std::string& problem) {
  const std::filesystem::path path(slot.path);
  const std::filesystem::path directory =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  if (!MakeDirectories(directory)) {
    problem =
        "cannot make the slot's directory \"" + directory.string() + "\": " + std::strerror(errno);
    return false;
  }
  // A new link beside the slot, then renamed over it: the slot is never without a disk. The
  // stops are held from the link to its rename, so that none leaves the link beside the slot:
  // one that comes meanwhile is taken once the slot holds the new image (or the link is gone).
  for (unsigned attempt = 0;; ++attempt) {
    const run::StopsHeld held;
    const std::string fresh =
        (directory / ("." + path.filename().string() + ".new" + std::to_string(host::Getpid()) +
                      "-" + std::to_string(attempt)))
            .string();
    if (host::Symlink(image.c_str(), fresh.c_str()) != 0) {
      if (errno == EEXIST && attempt < 100) continue;
      problem = "cannot make a link in \"" + directory.string() + "\": " + std::strerror(errno);
      return false;
    }
    if (host::Rename(fresh.c_str(), slot.path.c_str()) != 0) {
      problem = "cannot put the link in place of \"" + slot.path + "\": " + std::strerror(errno);
      host::Unlink(fresh.c_str());
      return false;
    }
    return true;
  }
}

bool EmptySlot(const Slot& slot, std::string& problem) {
  if (host::Unlink(slot.path.c_str()) == 0 || errno == ENOENT) return true;
  problem = "cannot remove the link \"" + slot.path + "\": " + std::strerror(errno);
  return false;
}

}  // namespace floppy
