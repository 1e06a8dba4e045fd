/*
 * Reads the directories of a FAT volume from the root down into one growing list, which serves as
 * the queue of those still to be read. A map from first cluster to place in that list keeps a
 * directory from being read twice and later answers look-ups by cluster. An empty string means
 * success; any other is the reason the reading stopped.
 */
#include "volume/volume_tree.hpp"

#include <algorithm>

#include "volume/image_reads.hpp"

namespace volume {
namespace {

std::string Joined(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "/" + name;
}

// The clusters of a directory's chain, in order, as far as it leads to clusters of the volume
// and within the size a directory may have (what is wrong with it is the check's to say).
std::vector<std::uint32_t> DirectoryClusters(const BootSector& boot, const AllocationTable& table,
                                             std::uint32_t first) {
  std::vector<std::uint32_t> clusters;
  // At least one cluster, even where a single one is larger than the bound and the division gives
  // 0.
  const std::size_t most = std::max<std::size_t>(1, kMostDirectoryBytes / boot.cluster_bytes);
  for (std::uint32_t cluster = first; table.IsCluster(cluster) && clusters.size() < most;) {
    // A chain that comes back to itself ends here, before its entries would be read a second time.
    if (std::find(clusters.begin(), clusters.end(), cluster) != clusters.end()) break;
    clusters.push_back(cluster);
    if (table.StateOf(cluster) != ClusterState::kNext) break;
    cluster = table.Next(cluster);
  }
  return clusters;
}

}  // namespace

std::string VolumeTree::ReadOne(int fd, const BootSector& boot, const AllocationTable& table,
                                std::size_t index) {
  std::vector<unsigned char> bytes;
  const std::uint32_t first = directories_[index].first_cluster;
  // First cluster 0 stands for the root of FAT12 and FAT16, a fixed area outside the clusters: 512
  // entries of 32 bytes take 16384 bytes.
  if (first == 0) {
    bytes.resize(std::size_t{boot.root_entries} * kEntryBytes);
    if (!ReadWhole(fd, boot.root_offset, bytes)) return UnreadableAt(boot.root_offset);
  } else {
    // May be empty when the first cluster is not one of the volume; the directory then has no
    // entries, and no read is tried.
    const std::vector<std::uint32_t> clusters = DirectoryClusters(boot, table, first);
    bytes.resize(clusters.size() * boot.cluster_bytes);
    for (std::size_t i = 0; i < clusters.size(); ++i) {
      const std::uint64_t offset = ClusterOffset(boot, clusters[i]);
      if (!ReadWhole(fd, offset,
                     std::span(bytes).subspan(i * boot.cluster_bytes, boot.cluster_bytes)))
        return UnreadableAt(offset);
    }
  }
  std::vector<DirectoryEntry> entries = ParseDirectory(bytes, index == 0 ? &root_label_ : nullptr);
  // Added up over the whole tree, so many small directories meet the bound as one large one does.
  entries_read_ += entries.size();
  if (entries_read_ > kMostEntriesRead) {
    beyond_bounds_ = true;
    return "it holds more than the " + std::to_string(kMostEntriesRead) + " entries read here";
  }
  // Only FAT32 keeps the upper half of the cluster number in an entry; elsewhere those bytes mean
  // something else, so 0x00050003 is cluster 3. Read uses the number next, so it is cut before the
  // entries are stored.
  if (boot.type != FatType::kFat32)
    for (DirectoryEntry& entry : entries) entry.first_cluster &= 0xFFFF;
  directories_[index].entries = std::move(entries);
  return "";
}

std::string VolumeTree::Read(int fd, const BootSector& boot, const AllocationTable& table) {
  directories_.clear();
  entries_read_ = 0;
  root_label_.clear();
  beyond_bounds_ = false;
  by_cluster_.clear();
  by_cluster_.emplace(boot.type == FatType::kFat32 ? boot.root_cluster : 0, 0);
  directories_.push_back({"", "", boot.type == FatType::kFat32 ? boot.root_cluster : 0, {}});
  // Breadth first: each directory is read, and the directories it holds are added to be read.
  for (std::size_t index = 0; index < directories_.size(); ++index) {
    if (std::string why = ReadOne(fd, boot, table, index); !why.empty()) return why;
    for (std::size_t at = 0; at < directories_[index].entries.size(); ++at) {
      const DirectoryEntry& entry = directories_[index].entries[at];
      // The map comes last in the test, so only directories to be read are entered, under the
      // place `push_back` then gives them. A cluster already known is passed over, which ends
      // cycles between directories.
      if (!entry.directory() || entry.dot() || !table.IsCluster(entry.first_cluster) ||
          !by_cluster_.emplace(entry.first_cluster, directories_.size()).second)
        continue;
      // Built in full before it is added, as adding may move the directories whose paths it
      // copies.
      TreeDirectory below{Joined(directories_[index].path,
                                 entry.long_name.empty() ? entry.short_name : entry.long_name),
                          Joined(directories_[index].short_path, entry.short_name),
                          entry.first_cluster,
                          {}};
      directories_.push_back(std::move(below));
    }
  }
  return "";
}

// On FAT12 and FAT16 the root is found under 0. The pointer holds until the next Read.
const TreeDirectory* VolumeTree::DirectoryAt(std::uint32_t first_cluster) const {
  const auto found = by_cluster_.find(first_cluster);
  return found == by_cluster_.end() ? nullptr : &directories_[found->second];
}

}  // namespace volume
