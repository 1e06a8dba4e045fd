// Whether a copy just written onto a FAT volume is there whole, judged from the volume itself
// rather than from what the writer said: the volume is consistent (volume_check.hpp), the copy's
// entry is there as a file of the source's size, its chain holds exactly the clusters that size
// needs, and those clusters hold the source's bytes (read back in 64 KiB pieces: the copy's
// size in reads of each side, no more memory).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "volume/boot_sector.hpp"

namespace volume {

struct CopyCheck {
  enum class Result {
    kWhole,
    kDamaged,     // the volume is not consistent: `problem` says how
    kNotThere,    // consistent, but the copy is not there whole: `problem` says how
    kUnreadable,  // the volume or the source could not be read back: `problem` says where
    kNotChecked,  // the volume is beyond the check's bounds: `problem` says which
  };
  Result result = Result::kUnreadable;
  std::string problem;
  bool whole() const { return result == Result::kWhole || result == Result::kNotChecked; }
};

// Checks the file at `path` ("NAME" or "DIR/NAME", case-blind by short or long name) on the
// volume open as `fd`, laid out as `boot` says, against the `size` bytes of `source_fd` (read
// with pread; -1 compares no bytes).
CopyCheck CheckCopy(int fd, const BootSector& boot, std::string_view path, int source_fd,
                    std::uint64_t size);

}  // namespace volume
