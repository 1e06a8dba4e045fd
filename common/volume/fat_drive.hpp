// A DOS name on a FAT volume: the volume of its drive (an image file, a block device, or a slot
// (a link) leading to one of them) opened for one access, and the path on it. Which drives
// hold a volume is the drive map's to say (names::FatDriveOf); this opens one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "volume/fat_volume.hpp"

namespace volume {

enum class DriveVolumeKind {
  kNotFat,    // no drive, a directory drive, or a drive not mapped: not this module's
  kFat,       // a FAT volume, opened in `volume`
  kNotThere,  // a file or device that holds no FAT volume, or a slot with no disk: `problem`
};

struct FatDriveName {
  DriveVolumeKind kind = DriveVolumeKind::kNotFat;
  char drive = '\0';
  std::string variable;                 // "DOS_DRIVE_A"
  std::vector<std::string> components;  // the path on the volume, "." and ".." taken
  bool ends_with_separator = false;     // "A:\ORDER\" names a directory
  std::optional<FatVolume> volume;
  std::string problem;
};

// Opens the volume at `mapped`, the path that the variable `variable` of `drive` names, and
// reads `path_on_drive` (the name after its "X:", within the first 79 characters of the name)
// as the resolver does: "\" and "/" both separators, a trailing dot dropped, ".." at the root
// staying there. kFat, or kNotThere with `problem` saying why it holds no volume now.
FatDriveName OpenFatDrive(char drive, std::string variable, const std::string& mapped,
                          std::string_view path_on_drive);

// "ORDER/GAME.ZIP" from the components `from` to `to`, for mtools ("::/" in front) or a
// listing look-up.
std::string JoinComponents(const std::vector<std::string>& components, std::size_t from,
                           std::size_t to);

}  // namespace volume
