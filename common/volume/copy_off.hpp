// A file on a FAT volume copied off whole into a host file without a name, for the programs to
// read it or copy it on as they would a host file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "volume/fat_volume.hpp"

namespace volume {

struct CopiedOff {
  enum class Failure {
    kNone,
    kStaging,  // no file could be made in the staging directory (`error`)
    kTool,     // mcopy did not copy it, or warned while it did (`run` says why)
    kShort,    // the copy does not have the size the volume lists (`staged` bytes)
    kRewind,   // the copy could not be read from its start (`error`)
  };
  int fd = -1;  // the copy, at its start; -1 when it could not be made
  Failure failure = Failure::kNone;
  int error = 0;                  // errno, for kStaging and kRewind
  std::string staging_directory;  // where it was made: $TMPDIR, else /tmp
  std::uint64_t staged = 0;       // bytes the copy holds, for kShort
  ToolRun run;
  // One line for a message: what went wrong, naming the staging directory where it counts.
  std::string Problem(std::uint64_t listed_size) const;
};

// Copies `on_volume` (a "::/" path by the entries' own names) off `volume`. `keep_time` gives
// the copy the file's time on the disk. mcopy's exit code alone is never taken for a whole
// copy: it exits 0 after a short write (a full staging directory), so the copy must hold
// `listed_size` bytes, the size the volume's listing gives, and mcopy must not have warned.
// The caller owns and closes the descriptor.
CopiedOff CopyOff(const FatVolume& volume, std::string_view on_volume, std::uint64_t listed_size,
                  bool keep_time);

}  // namespace volume
