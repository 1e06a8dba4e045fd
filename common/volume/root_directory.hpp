// The fixed root directory of a FAT12 or FAT16 volume, read in place for the two questions a
// copy straight into it must settle without a listing of the whole volume (a process of its
// own): whether the name is free before mcopy runs ("mcopy FILE ::/NAME" copies into NAME when
// that is a directory), and whether the file stands there whole after it.
#pragma once

#include <cstdint>
#include <string_view>

#include "volume/boot_sector.hpp"

namespace volume {

struct RootEntry {
  enum class Kind {
    kNone,     // no entry of that name
    kFile,     // a file, of `size` bytes
    kOther,    // a directory, or anything else that is no file
    kUnknown,  // not known here: FAT32, no 8.3 name, or a root that cannot be read
  };
  Kind kind = Kind::kUnknown;
  std::uint32_t size = 0;
};

// The entry of the 8.3 name `short_name` ("GAME.ZIP", letter case aside) in the root directory
// of the volume open as `fd`, laid out as `boot` says.
RootEntry FindInRoot(int fd, const BootSector& boot, std::string_view short_name);

}  // namespace volume
