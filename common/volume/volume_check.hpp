// A read-only check of a whole FAT volume, in-process: its FAT copies agree; every chain of a
// file or directory stays among the volume's clusters, ends, holds no free or bad cluster and
// is as long as the file's size needs; no cluster belongs to two chains; clusters in use that
// no chain reaches (lost clusters) are counted. Nothing is written, nothing mended. Bounded by
// the FAT and the tree read (allocation_table.hpp, volume_tree.hpp): at most 8 MiB for the FAT,
// 8 MiB for who owns each cluster, 2 MiB a directory; a volume beyond them is not checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "volume/allocation_table.hpp"
#include "volume/boot_sector.hpp"
#include "volume/volume_tree.hpp"

namespace volume {

inline constexpr std::size_t kMostProblemsKept = 8;

struct VolumeCheck {
  enum class Result {
    kConsistent,
    kDamaged,     // `problems` says what is wrong
    kUnreadable,  // a read of the volume failed: `not_checked` says where
    kTooLarge,    // beyond the bounds of the check: `not_checked` says which
  };
  Result result = Result::kUnreadable;
  std::vector<std::string> problems;  // the first kMostProblemsKept found, in order
  std::size_t problem_count = 0;
  std::uint32_t lost_clusters = 0;
  std::string not_checked;
  // What was read, for a look at one file after the check.
  AllocationTable table;
  VolumeTree tree;

  bool consistent() const { return result == Result::kConsistent; }
  // The problems in one line, "a; b (and 3 more)", or why it was not checked.
  std::string Summary() const;
};

// Checks the volume open as `fd`, laid out as `boot` (a FAT boot record) says.
VolumeCheck CheckVolume(int fd, const BootSector& boot);

// The clusters of the chain that begins at `first`, in order, as far as it is whole; empty for
// 0. For a volume the check found consistent, every chain of it whole.
std::vector<std::uint32_t> ChainOf(const AllocationTable& table, std::uint32_t first);

}  // namespace volume
