// Which FAT volume a DOS name lies on, when its drive's variable (DOS_DRIVE_X) names one: an
// image file, a block device, or a slot (a link) leading to one of them. A drive whose
// variable names a directory, or nothing, is the resolver's as ever.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fat_volume.hpp"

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

// Reads `dos_name` as the resolver does (its first 79 characters, "\" and "/" both separators,
// a trailing dot dropped, ".." at the root staying there) and opens the volume of its drive.
FatDriveName FatDriveOf(std::string_view dos_name);

// "ORDER/GAME.ZIP" from the components `from` to `to`, for mtools ("::/" in front) or a
// listing look-up.
std::string JoinComponents(const std::vector<std::string>& components, std::size_t from,
                           std::size_t to);

}  // namespace volume
