// A file on a FAT volume copied off whole into a host file without a name, for the programs to
// read it or copy it on as they would a host file.
#pragma once

#include <string>
#include <string_view>

#include "fat_volume.hpp"

namespace volume {

struct CopiedOff {
  enum class Failure {
    kNone,
    kStaging,  // no file could be made in the staging directory (`error`)
    kTool,     // mcopy did not copy it (`run` says why)
    kRewind,   // the copy could not be read from its start (`error`)
  };
  int fd = -1;                    // the copy, at its start; -1 when it could not be made
  Failure failure = Failure::kNone;
  int error = 0;                  // errno, for kStaging and kRewind
  std::string staging_directory;  // where it was made: $TMPDIR, else /tmp
  ToolRun run;
};

// Copies `on_volume` (a "::/" path by the entries' own names) off `volume`. `keep_time` gives
// the copy the file's time on the disk. The caller owns and closes the descriptor.
CopiedOff CopyOff(const FatVolume& volume, std::string_view on_volume, bool keep_time);

}  // namespace volume
