/*
 * Turns a drive letter into a cached record of what its environment variable leads to, and decides
 * when that record must be made anew. EntryOf reads the variable and has Find classify the path
 * once; Rechecked then compares a fresh stat with the stored identity and runs Find again when
 * they differ. DriveOf skips that second step for a plain directory, RecheckedDrive does not. The
 * references handed out point into the map's own entries, so a later access to the same drive can
 * change what they show.
 */
#include "names/drive_map.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <array>
#include <cstdlib>
#include <optional>

#include "base/case_fold.hpp"
#include "host/system_calls.hpp"
#include "run/run_error.hpp"
#include "volume/fat_volume.hpp"

namespace names {

namespace {

// A drive's path that leads to nothing answers so; a look that fails for another reason (an
// I/O error) says nothing of what is there: the run-time error stop, never "not there".
bool NothingThere(int errno_value) {
  return errno_value == ENOENT || errno_value == ENOTDIR || errno_value == EACCES ||
         errno_value == ELOOP || errno_value == ENAMETOOLONG;
}

}  // namespace

DriveMap::Identity DriveMap::IdentityOf(const std::string& path) {
  struct stat st {};
  if (host::Stat(path.c_str(), &st) != 0) {
    const int error = errno;
    if (!NothingThere(error))
      run::RunErrorStop(run::ErrorCodeFromErrno(error),
                        {"look at the drive", path, path, std::strerror(error)});
    return {};
  }
  Identity identity{true, static_cast<mode_t>(st.st_mode & S_IFMT), volume::StampOf(st)};
  if (S_ISDIR(st.st_mode)) identity.stamp.size = 0;
  return identity;
}

void DriveMap::Find(Entry& entry) {
  Drive& drive = entry.drive;
  // Find also runs on entries filled before, so what the last look left behind is cleared first.
  drive.slot = false;
  drive.problem.clear();
  entry.identity = {};
  if (drive.path.empty()) {
    drive.kind = DriveKind::kNotThere;
    drive.absence = DriveAbsence::kUnset;
    return;
  }
  struct stat link {};
  // Lstat sees the link itself while IdentityOf follows it: a dangling link gives a slot with no
  // identity, hence kEmptySlot and not kNamesNothing.
  drive.slot = host::Lstat(drive.path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  entry.identity = IdentityOf(drive.path);
  // Taken before another call can overwrite it; it has a meaning only when the identity says
  // nothing is there.
  const int error = errno;
  drive.kind = DriveKind::kNotThere;
  if (!entry.identity.exists) {
    drive.absence = drive.slot ? DriveAbsence::kEmptySlot : DriveAbsence::kNamesNothing;
    drive.problem = volume::WhyNotThere(drive.path, error);
    return;
  }
  if (S_ISDIR(entry.identity.type)) {
    drive.kind = DriveKind::kDirectory;
    drive.absence = DriveAbsence::kNone;
    return;
  }
  // Only the boot sector is read; a FIFO or a terminal is not even opened.
  const volume::FatVolume fat(drive.path);
  if (fat.ok()) {
    drive.kind = DriveKind::kFatVolume;
    drive.absence = DriveAbsence::kNone;
    return;
  }
  // The stored identity still says the path exists, so if it is still gone at the next access,
  // Rechecked sees the difference and runs Find again.
  if (fat.kind() == volume::VolumeKind::kMissing) {  // gone since the stat
    drive.absence = drive.slot ? DriveAbsence::kEmptySlot : DriveAbsence::kNamesNothing;
    drive.problem = fat.problem();
    return;
  }
  drive.absence = DriveAbsence::kNotFat;
  drive.problem = fat.problem();
}

DriveMap::Entry& DriveMap::EntryOf(char letter) {
  const char upper = base::FoldCase(letter);
  // The remainder keeps the index inside the array even for a character that is no letter; 'c'
  // folds to 'C' and gives 2.
  Entry& entry = entries_[static_cast<std::size_t>(upper - 'A') % kDriveCount];
  if (!entry.read) {
    char variable[] = "DOS_DRIVE_?";
    variable[sizeof variable - 2] = upper;
    const char* value = host::Getenv(variable);
    const std::string_view now = value == nullptr ? "" : value;
    entry.read = true;
    entry.drive.letter = upper;
    entry.drive.path.assign(now);
    Find(entry);
  }
  return entry;
}

const Drive& DriveMap::Rechecked(Entry& entry) {
  // An unset drive has no path to stat, so it stays unset as long as the map lives.
  if (entry.drive.absence != DriveAbsence::kUnset && IdentityOf(entry.drive.path) != entry.identity)
    Find(entry);
  return entry.drive;
}

std::string DriveVariable(char letter) {
  return std::string("DOS_DRIVE_") + base::FoldCase(letter);
}

char DriveLetterOf(std::string_view dos_name) {
  if (dos_name.size() < 2 || dos_name[1] != ':') return '\0';
  const char letter = base::FoldCase(dos_name[0]);
  return letter >= 'A' && letter <= 'Z' ? letter : '\0';
}

const Drive& DriveMap::DriveOf(char letter) {
  Entry& entry = EntryOf(letter);
  if (entry.drive.is_directory() && !entry.drive.slot) return entry.drive;
  return Rechecked(entry);
}

const Drive& DriveMap::RecheckedDrive(char letter) { return Rechecked(EntryOf(letter)); }

volume::FatVolume& DriveMap::KeptVolume(char letter, volume::FatVolume&& opened) {
  std::optional<volume::FatVolume>& kept = EntryOf(letter).kept_volume;
  const auto same_file = [](const volume::FatVolume& a, const volume::FatVolume& b) {
    const volume::VolumeStamp x = a.stamp(), y = b.stamp();
    return x.device == y.device && x.inode == y.inode;
  };
  // For the same device and inode the kept volume stays and `opened` is left unused; otherwise
  // emplace destroys the old volume, and nothing taken from it may be used afterwards.
  if (!kept || !same_file(*kept, opened)) kept.emplace(std::move(opened));
  return *kept;
}

}  // namespace names
