// Every directory of a FAT volume read in-process, from the root down: the fixed root region
// of FAT12 and FAT16, cluster chains otherwise. Bounded: a directory holds at most 65,536
// entries (2 MiB, the most a FAT directory may have), the whole tree at most kMostEntriesRead
// entries, and a directory reached twice (a loop of directory chains) is read once.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "volume/allocation_table.hpp"
#include "volume/boot_sector.hpp"
#include "volume/directory_entries.hpp"

namespace volume {

inline constexpr std::size_t kMostEntriesRead = 1u << 18;
inline constexpr std::size_t kMostDirectoryBytes = 65536 * kEntryBytes;

struct TreeDirectory {
  std::string path;        // names joined by "/", each its long name where it has one; "" the root
  std::string short_path;  // the same in short names
  std::uint32_t first_cluster;          // 0: the fixed root of FAT12 and FAT16
  std::vector<DirectoryEntry> entries;  // "." and ".." among them, as stored
};

class VolumeTree {
 public:
  // Reads every directory of the volume open as `fd`, following chains in `table`. "" when
  // all were read; otherwise why the rest was not (a read failed, the bounds were reached).
  std::string Read(int fd, const BootSector& boot, const AllocationTable& table);

  const std::vector<TreeDirectory>& directories() const { return directories_; }
  // The directory whose chain begins at `first_cluster` (0 the fixed root); nullptr if none.
  const TreeDirectory* DirectoryAt(std::uint32_t first_cluster) const;
  // Whether the last Read stopped at the bounds (rather than at a read that failed).
  bool beyond_bounds() const { return beyond_bounds_; }
  // The eleven bytes of the root's volume label entry; "" when it has none.
  const std::string& root_label() const { return root_label_; }

 private:
  std::string ReadOne(int fd, const BootSector& boot, const AllocationTable& table,
                      std::size_t index);
  std::vector<TreeDirectory> directories_;
  std::unordered_map<std::uint32_t, std::size_t> by_cluster_;  // first cluster: directory
  std::size_t entries_read_ = 0;
  std::string root_label_;
  bool beyond_bounds_ = false;
};

}  // namespace volume
