// What the first sector of a disk says about the FAT file system on it: whether there is one,
// which kind (by its count of clusters, as every FAT driver decides it) and how big it is.
// Only the boot record is read here; what lies inside the file system is read (never written)
// by the checker of a volume (volume_check.hpp).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace volume {

inline constexpr std::size_t kSectorSize = 512;

enum class FatType { kFat12, kFat16, kFat32 };
std::string_view FatTypeName(FatType type);  // "FAT12" and so on

struct BootSector {
  bool fat = false;
  std::string problem;  // why it holds no FAT file system, when it does not
  FatType type = FatType::kFat12;
  std::uint32_t bytes_per_sector = 0;
  std::uint32_t cluster_bytes = 0;
  std::uint32_t cluster_count = 0;
  std::uint64_t capacity = 0;      // bytes files can fill: every cluster of the data area
  std::uint64_t volume_bytes = 0;  // the whole file system, boot sector to last sector
  std::uint32_t root_entries = 0;  // FAT12 and FAT16: the root directory's fixed slots
  std::uint64_t fat_offset = 0;    // where the first FAT begins, in bytes
  std::uint64_t fat_bytes = 0;     // the size of one FAT
  std::uint32_t fat_count = 0;     // how many copies of it follow one another
  std::uint64_t root_offset = 0;   // FAT12 and FAT16: where the root directory begins
  std::uint64_t data_offset = 0;   // where cluster 2, the first of the data area, begins
  std::uint32_t root_cluster = 0;  // FAT32: the first cluster of the root directory
  std::uint32_t active_fat = 0;    // the copy kept up to date when not `mirrored` (from 0)
  std::uint32_t media = 0;         // the media byte, which a FAT's first entry repeats
  bool mirrored = true;            // every FAT copy kept the same (FAT32 may keep one only)
  std::string label;               // the boot record's copy of the label, "" when none
  std::uint32_t serial = 0;        // the volume serial number, 0 when the record has none
  bool geometry = false;           // it gives sectors to a track and heads (none needs them
                                   // to be read, but mtools refuses a disk without them)
};

// Reads the boot record of `sector` (the first 512 bytes of the volume, or fewer when the file
// is shorter).
BootSector ParseBootSector(std::span<const unsigned char> sector);

// Where the data of `cluster` (2 or above) begins on the volume.
inline std::uint64_t ClusterOffset(const BootSector& boot, std::uint32_t cluster) {
  return boot.data_offset + std::uint64_t{cluster - 2} * boot.cluster_bytes;
}

}  // namespace volume
