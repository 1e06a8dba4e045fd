// The allocation tables and the fixed root directory of a FAT12 or FAT16 volume, kept as they
// were before a copy onto it, to be put back when the copy failed half-way. mcopy, when a write
// of the file's data fails, still chains its clusters in the FAT, writes no directory entry and
// exits 0: no mtools command can free clusters that no entry holds, and the disk would lose
// that room for good. Putting back the tables as they were undoes exactly what the failed copy
// did and nothing more (nothing else writes to the volume meanwhile). Bounded: at most two
// FATs of 128 KiB and a root of 16 KiB on a FAT16 volume, 16 KiB on a 1.44 MB floppy. FAT32
// volumes keep no such copy: their FAT may be megabytes, and their root directory has no fixed
// place.
//
// A copy into another directory keeps that directory's clusters too. mcopy and mren write
// nothing but the tables, the directory the file goes into and clusters that were free: with
// the tables put back, every cluster a file held before holds what it held then, and the
// volume is as it was before the copy, whatever mren did of a rename before it failed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "volume/fat_volume.hpp"

namespace volume {

// Two FATs of 128 KiB and a root of 64 Ki entries, and some room: more is kept of no volume.
inline constexpr std::uint64_t kMostKept = 4 * 1024 * 1024;

class FatMetadata {
 public:
  // Reads them from `volume`; false (nothing kept) on FAT32, or when they cannot be read.
  bool Take(const FatVolume& volume);
  // After Take(): the clusters of `directory` ("SUB/DEEPER" in short names) kept with them;
  // false, and that directory not kept, when its clusters cannot be learnt or read.
  bool KeepDirectory(const FatVolume& volume, std::string_view directory);
  // Whether putting back puts back every entry of `directory` ("" the root) as it was.
  bool Holds(std::string_view directory) const {
    return !pieces_.empty() && (directory.empty() || (has_directory_ && directory == directory_));
  }
  // Writes them back where the volume holds anything else now, and syncs them. True when the
  // volume holds them as taken (or nothing was taken); false, errno set, when it could not.
  bool PutBack(const FatVolume& volume) const;

 private:
  struct Piece {
    std::uint64_t offset = 0;
    std::vector<unsigned char> bytes;
  };
  std::vector<Piece> pieces_;
  bool has_directory_ = false;
  std::string directory_;
};

// The clusters of the directory `path` ("SUB/DEEPER" in short names) on the volume, in their
// order, read in-process; empty when they cannot be read.
std::vector<std::uint32_t> ClustersOf(const FatVolume& volume, std::string_view path);

}  // namespace volume
