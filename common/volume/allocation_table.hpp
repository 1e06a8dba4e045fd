// One FAT of a volume read into memory, entry by entry, for following cluster chains: the
// first copy (or the one a FAT32 volume keeps up to date), after every other copy was found to
// agree with it. Bounded: volumes of more than kMostClustersRead clusters are not read (an
// entry costs 4 bytes here, so at most 8 MiB; a 1.44 MB floppy has 2,847 clusters, a 32 MB
// FAT16 volume some 65,000).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "volume/boot_sector.hpp"

namespace volume {

inline constexpr std::uint32_t kMostClustersRead = 1u << 21;

enum class ClusterState {
  kFree,     // 0: no chain holds it
  kNext,     // the number of the next cluster of its chain
  kEnd,      // the last cluster of its chain
  kBad,      // marked bad: never part of a chain
  kOutside,  // a number that is no cluster of the volume
};

class AllocationTable {
 public:
  enum class Read { kRead, kTooLarge, kUnreadable, kDamaged };
  // Reads the FAT of the volume open as `fd`. Anything but kRead sets `problem` (for kDamaged,
  // what differs: a copy that disagrees, a first entry that is no media byte).
  Read Load(int fd, const BootSector& boot, std::string& problem);
  // The same without comparing the copies: the one kept up to date, as the tools read it.
  Read LoadKept(int fd, const BootSector& boot, std::string& problem);

  // The entry of `cluster` (2 to last()), and what it says.
  std::uint32_t Next(std::uint32_t cluster) const { return entries_[cluster]; }
  ClusterState StateOf(std::uint32_t cluster) const;
  std::uint32_t last() const { return static_cast<std::uint32_t>(entries_.size() - 1); }
  bool IsCluster(std::uint32_t number) const { return number >= 2 && number <= last(); }

 private:
  enum class Copies { kCompared, kKeptOnly };
  Read Take(int fd, const BootSector& boot, std::string& problem, Copies copies);

  std::vector<std::uint32_t> entries_;
  std::uint32_t bad_ = 0;  // the value that marks a bad cluster; above it, the chain's end
};

}  // namespace volume
