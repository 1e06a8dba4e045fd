// The allocation tables and the fixed root directory of a FAT12 or FAT16 volume, kept as they
// were before a copy onto it, to be put back when the copy failed half-way. mcopy, when a write
// of the file's data fails, still chains its clusters in the FAT, writes no directory entry and
// exits 0: no mtools command can free clusters that no entry holds, and the disk would lose
// that room for good. Putting back the tables as they were undoes exactly what the failed copy
// did and nothing more (nothing else writes to the volume meanwhile). Bounded: at most two
// FATs of 128 KiB and a root of 16 KiB on a FAT16 volume, 16 KiB on a 1.44 MB floppy. FAT32
// volumes keep no such copy: their FAT may be megabytes, and their root directory has no fixed
// place.
#pragma once

#include <cstdint>
#include <vector>

#include "fat_volume.hpp"

namespace volume {

// Two FATs of 128 KiB and a root of 64 Ki entries, and some room: more is kept of no volume.
inline constexpr std::uint64_t kMostKept = 4 * 1024 * 1024;

class FatMetadata {
 public:
  // Reads them from `volume`; false (nothing kept) on FAT32, or when they cannot be read.
  bool Take(const FatVolume& volume);
  // Writes them back where the volume holds anything else now, and syncs them. True when the
  // volume holds them as taken (or nothing was taken); false, errno set, when it could not.
  bool PutBack(const FatVolume& volume) const;

 private:
  std::uint64_t offset_ = 0;
  std::vector<unsigned char> bytes_;
};

}  // namespace volume
