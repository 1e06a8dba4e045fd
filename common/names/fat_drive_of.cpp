/*
 * Cuts a DOS name to its counted length, asks the drive map about its letter, and opens the volume
 * only for a drive whose path is not a directory.
 */
#include "names/fat_drive_of.hpp"

#include <algorithm>

#include "names/dos_names.hpp"
#include "names/drive_map.hpp"
#include "names/names.hpp"

namespace names {

volume::FatDriveName FatDriveOf(Names& names, std::string_view dos_name) {
  const std::string_view name = dos_name.substr(0, std::min(dos_name.size(), kMaxNameLength));
  const char letter = DriveLetterOf(name);
  if (letter == '\0') return {};
  const Drive& drive = names.drives.DriveOf(letter);
  const bool holds_a_file = drive.kind == DriveKind::kFatVolume ||
                            drive.absence == DriveAbsence::kNotFat ||
                            drive.absence == DriveAbsence::kEmptySlot;
  if (!holds_a_file) return {};
  // The letter and colon are dropped: "A:\x" passes on "\x".
  return volume::OpenFatDrive(letter, DriveVariable(letter), drive.path, name.substr(2));
}

}  // namespace names
