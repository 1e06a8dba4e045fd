// What the copier knows of the disk a destination leads to, so that it can tell a file that
// can never arrive (larger than a whole empty disk) from a disk that is merely full.
//
// Known only for a FAT drive (an image file or a floppy device): its identity (the image or
// device, and the serial number its boot record was given when it was formatted) and the
// bytes its data area holds. A directory drive tells neither, and a file that fails there for
// space is asked a new disk for, as ever.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "files/run_context.hpp"

namespace copier {

struct DiskIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::uint32_t serial = 0;
  std::uint64_t capacity = 0;  // bytes for files on the empty disk
  bool operator==(const DiskIdentity&) const = default;
};

// The disk at `destination` now; nothing when it is no FAT drive or no disk is there.
std::optional<DiskIdentity> DiskAt(files::RunContext& run, std::string_view destination);

// The size of the file a DOS name denotes (on a directory drive or a FAT one); nothing when
// it cannot be told.
std::optional<std::uint64_t> FileSizeOf(files::RunContext& run, std::string_view dos_name);

// True when the interpreter's output (USE.TXT) says the copy failed for space.
bool CopyFailedForSpace(files::RunContext& run);

}  // namespace copier
