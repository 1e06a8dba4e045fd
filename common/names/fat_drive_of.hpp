// Which FAT volume a DOS name lies on, when the drive map says its drive holds one, or names a
// file or device (or a slot) that holds none.
#pragma once

#include <string_view>

#include "volume/fat_drive.hpp"

namespace names {

// kFat with the volume opened for this access; kNotThere when the drive names a file, a device
// or a slot that holds no FAT volume now (`problem` says why); kNotFat for a name with no
// drive, or on a drive that is a directory, not mapped or naming nothing: the resolver's.
struct Names;
volume::FatDriveName FatDriveOf(Names& names, std::string_view dos_name);

}  // namespace names
