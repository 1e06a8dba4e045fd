// The drive map: what each of the drives A: to Z: is, from the environment variables
// DOS_DRIVE_A to DOS_DRIVE_Z, each read at its drive's first use. A run holds one map (among
// its names, names.hpp) and asks it for every name with a drive.
//
// A drive is a host directory; or a FAT volume (an image file or a block device holding a FAT
// file system, or a slot: a symbolic link that the floppy tool points at one); or it is not
// there, for a reason. Every entry keeps the variable's path and the kind it was found to be.
// Only a plain directory is taken as found without a look; any other entry (a slot above all,
// whose disk may be changed at any moment) is looked at again, with one stat of what its path
// leads to, at every access, and found anew when that is no longer the file it was: a changed
// image is seen at the next access, never in the middle of one. Each variable is read once in
// a run; a map made later reads the environment as it is then.
#pragma once

#include <sys/types.h>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "volume/fat_volume.hpp"

namespace names {

inline constexpr int kDriveCount = 26;

enum class DriveKind {
  kDirectory,  // a host directory
  kFatVolume,  // a FAT image file or block device, directly or through a slot
  kNotThere,   // see the absence
};

enum class DriveAbsence {
  kNone,          // the drive is there (a directory or a FAT volume)
  kUnset,         // its variable is not set, or set to nothing
  kNamesNothing,  // its variable names a path where nothing is
  kEmptySlot,     // its variable names a link that leads to nothing: no disk in the drive
  kNotFat,        // a file or device that holds no FAT file system (or cannot be read)
};

struct Drive {
  char letter = 'A';
  std::string path;   // the variable's value
  bool slot = false;  // the path is a symbolic link
  DriveKind kind = DriveKind::kNotThere;
  DriveAbsence absence = DriveAbsence::kUnset;
  std::string problem;  // why it is not there (but for kUnset), naming the path

  bool is_directory() const { return kind == DriveKind::kDirectory; }
};

// "DOS_DRIVE_X" for drive `letter` (either case): the one place that spells the name.
std::string DriveVariable(char letter);

// The drive letter a DOS name begins with ("x:..." gives 'X'), or '\0' when it has none.
char DriveLetterOf(std::string_view dos_name);

class DriveMap {
 public:
  // Drive `letter` (A to Z, either case) as it is at this access: a plain directory as found
  // at start, any other entry looked at again (one stat).
  const Drive& DriveOf(char letter);

  // The same, looked at again whatever its kind: when a name on it could not be found, or
  // before telling the operator the drive is not there.
  const Drive& RecheckedDrive(char letter);

  // The volume of FAT drive `letter` kept open for the run, so that its one listing serves
  // every look-up: the one kept already when `opened` (the volume as opened at this access)
  // is the same image or device, whose listing the volume takes again once it changed;
  // `opened` itself when it is another one (a disk put in the slot since).
  volume::FatVolume& KeptVolume(char letter, volume::FatVolume&& opened);

 private:
  // What a drive's path leads to, as far as one stat tells: a slot re-pointed to another
  // image, an image written meanwhile, a directory made or removed, all change it.
  // A directory's size is left out: it grows with its entries, the drive stays the same.
  struct Identity {
    bool exists = false;
    mode_t type = 0;
    volume::VolumeStamp stamp;
    bool operator==(const Identity&) const = default;
  };
  struct Entry {
    bool read = false;  // the variable was read
    Drive drive;
    Identity identity;
    // A FAT drive's volume as the run keeps it open, with its listing (see KeptVolume).
    std::optional<volume::FatVolume> kept_volume;
  };

  static Identity IdentityOf(const std::string& path);
  static void Find(Entry& entry);
  static const Drive& Rechecked(Entry& entry);
  // The entry of `letter`, read again when its variable no longer holds what was read.
  Entry& EntryOf(char letter);

  std::array<Entry, kDriveCount> entries_;  // A to Z
};

}  // namespace names
