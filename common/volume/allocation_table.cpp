/*
 * Reads one copy of a FAT into memory as whole numbers and says what each entry means for a
 * cluster chain. Load and LoadKept both go through Take, which checks the volume's size,
 * optionally compares the copies, reads the copy in use, and lets Decode unpack it into entries_.
 * StateOf then judges entries against bad_, so it may be used only after a load returned kRead; a
 * failed load leaves entries_ empty.
 */
#include "volume/allocation_table.hpp"

#include <algorithm>
#include <cstring>

#include "volume/fat_tables.hpp"
#include "volume/image_reads.hpp"

namespace volume {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::uint32_t BadMark(FatType type) {
  switch (type) {
    case FatType::kFat12: return 0xFF7;
    case FatType::kFat16: return 0xFFF7;
    case FatType::kFat32: return 0x0FFFFFF7;
  }
  return 0;
}

// `out` sets how many entries are decoded, so it must be sized beforehand and `fat` must hold the
// bytes of its last entry.
void Decode(const std::vector<unsigned char>& fat, FatType type, std::vector<std::uint32_t>& out) {
  for (std::size_t n = 0; n < out.size(); ++n) {
    if (type == FatType::kFat12) {
      // Two FAT12 entries share three bytes. Entry 2 starts at byte 3 and takes the low 12 bits of
      // the pair; entry 3 starts at byte 4 and takes the high 12. Bytes 03 40 00 at offset 3 thus
      // give 3 and 4.
      const std::size_t at = n * 3 / 2;
      const std::uint32_t pair = fat[at] | static_cast<std::uint32_t>(fat[at + 1]) << 8;
      out[n] = (n & 1) != 0 ? pair >> 4 : pair & 0xFFF;
    } else if (type == FatType::kFat16) {
      out[n] = fat[2 * n] | static_cast<std::uint32_t>(fat[2 * n + 1]) << 8;
    } else {
      std::uint32_t value = 0;
      std::memcpy(&value, &fat[4 * n], 4);  // little-endian, as every host this runs on
      // The top four bits of a FAT32 entry are reserved and not part of the number; left in, they
      // would spoil every comparison in StateOf.
      out[n] = value & 0x0FFFFFFF;
    }
  }
}

// The part of the FAT copies that FatTablesProblem leaves uncompared (FAT32 only), compared
// chunk by chunk against the copy kept in `kept`; "" when they agree.
std::string RestDiffers(int fd, const BootSector& boot, const std::vector<unsigned char>& kept) {
  // Without mirroring only one copy is kept up to date, so the others may rightly differ.
  if (!boot.mirrored) return "";
  std::vector<unsigned char> other(kChunk);
  for (std::uint32_t copy = 1; copy < boot.fat_count; ++copy)
    for (std::uint64_t at = kFatBytesCompared; at < kept.size(); at += kChunk) {
      const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, kept.size() - at));
      const std::uint64_t offset = boot.fat_offset + copy * boot.fat_bytes + at;
      if (!ReadWhole(fd, offset, std::span(other.data(), size))) return UnreadableAt(offset);
      if (std::memcmp(other.data(), kept.data() + at, size) != 0)
        return "copy " + std::to_string(copy + 1) + " of its FAT differs from the first";
    }
  return "";
}

}  // namespace

AllocationTable::Read AllocationTable::Load(int fd, const BootSector& boot, std::string& problem) {
  return Take(fd, boot, problem, Copies::kCompared);
}

AllocationTable::Read AllocationTable::LoadKept(int fd, const BootSector& boot,
                                                std::string& problem) {
  return Take(fd, boot, problem, Copies::kKeptOnly);
}

AllocationTable::Read AllocationTable::Take(int fd, const BootSector& boot, std::string& problem,
                                            Copies copies) {
  entries_.clear();
  problem.clear();
  if (boot.cluster_count > kMostClustersRead) {
    problem = "it has " + std::to_string(boot.cluster_count) + " clusters, more than the " +
              std::to_string(kMostClustersRead) + " checked here";
    return Read::kTooLarge;
  }
  if (copies == Copies::kCompared) problem = FatTablesProblem(fd, boot);
  // The kind of failure is told from the wording alone: the phrase "cannot be read" in a problem
  // text is what separates kUnreadable from kDamaged, so changing that text changes the result.
  if (!problem.empty())
    return problem.find("cannot be read") != std::string::npos ? Read::kUnreadable : Read::kDamaged;
  // Only the part of the FAT that describes clusters is read. With 2,847 clusters on FAT12 this is
  // 2,849 * 3 / 2 + 1 = 4,274 bytes: the last entry, 2,848, begins at byte 4,272 and Decode also
  // reads the byte after it.
  const std::uint64_t used_bytes =
      boot.type == FatType::kFat12   ? (std::uint64_t{boot.cluster_count} + 2) * 3 / 2 + 1
      : boot.type == FatType::kFat16 ? (std::uint64_t{boot.cluster_count} + 2) * 2
                                     : (std::uint64_t{boot.cluster_count} + 2) * 4;
  // The extra FAT12 byte can pass the end of the table: 1,022 clusters ask for 1,537 bytes where
  // three 512-byte sectors hold 1,536. The last entry still fits after the cut.
  std::vector<unsigned char> fat(static_cast<std::size_t>(std::min(used_bytes, boot.fat_bytes)));
  const std::uint32_t kept = boot.mirrored ? 0 : boot.active_fat;
  const std::uint64_t offset = boot.fat_offset + kept * boot.fat_bytes;
  if (!ReadWhole(fd, offset, fat)) {
    problem = UnreadableAt(offset);
    return Read::kUnreadable;
  }
  if (copies == Copies::kCompared) problem = RestDiffers(fd, boot, fat);
  if (!problem.empty())
    return problem.find("cannot be read") != std::string::npos ? Read::kUnreadable : Read::kDamaged;
  // Entries 0 and 1 belong to no cluster, so the index is the cluster number itself and last() is
  // cluster_count + 1.
  entries_.resize(std::size_t{boot.cluster_count} + 2);
  Decode(fat, boot.type, entries_);
  bad_ = BadMark(boot.type);
  return Read::kRead;
}

// `cluster` is not range-checked. On FAT16, 0xFFF7 is bad, 0xFFF8 and up end a chain, and 1 is
// kOutside. The highest cluster number there is 65,525 (0xFFF5), so a real link is never taken for
// a mark.
ClusterState AllocationTable::StateOf(std::uint32_t cluster) const {
  const std::uint32_t value = entries_[cluster];
  if (value == 0) return ClusterState::kFree;
  if (value == bad_) return ClusterState::kBad;
  if (value > bad_) return ClusterState::kEnd;
  return IsCluster(value) ? ClusterState::kNext : ClusterState::kOutside;
}

}  // namespace volume
