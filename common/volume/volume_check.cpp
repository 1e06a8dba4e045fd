/*
 * Loads the allocation table, reads the directory tree through it, then follows the cluster chain
 * of each entry, in that order because each step uses the one before. The walk marks a cluster
 * with the chain that reached it first, so a second visit shows a loop or two chains sharing it.
 * Clusters in use but left unmarked are counted as lost, which has to come last. A table or tree
 * that cannot be taken in ends the check before any chain is followed.
 */
#include "volume/volume_check.hpp"

namespace volume {
namespace {

constexpr std::uint32_t kNoOwner = 0xFFFFFFFF;

std::string Named(const std::string& path) { return "/" + path; }

// Who holds which cluster, as the chains are followed one after another.
class Walk {
 public:
  // The table has to be loaded before a Walk is made: `last()` sizes `owner_`, with one more so
  // that a cluster number indexes it directly.
  Walk(const BootSector& boot, VolumeCheck& check)
      : boot_(boot), check_(check), owner_(std::size_t{check.table.last()} + 1, kNoOwner) {}

  void Directories();
  void Lost();

 private:
  // Follows the chain of `path` from `first`; the count of its clusters, as far as it is whole.
  std::uint64_t Chain(const std::string& path, std::uint32_t first);
  void Entry(const TreeDirectory& directory, const DirectoryEntry& entry);
  // The count goes on once the kept texts are full: Entry compares it before and after a chain,
  // and `problems.size()` stands still at the cap.
  void Problem(std::string text) {
    if (check_.problems.size() < kMostProblemsKept) check_.problems.push_back(std::move(text));
    ++check_.problem_count;
  }

  const BootSector& boot_;
  VolumeCheck& check_;
  std::vector<std::uint32_t> owner_;  // per cluster: the index in `paths_` of its chain
  std::vector<std::string> paths_;
};

std::uint64_t Walk::Chain(const std::string& path, std::uint32_t first) {
  const AllocationTable& table = check_.table;
  const auto me = static_cast<std::uint32_t>(paths_.size());
  paths_.push_back(path);
  std::uint64_t length = 0;
  for (std::uint32_t cluster = first;;) {
    // Tested before `owner_` is indexed, since a number taken from the disk may lie past its end.
    if (!table.IsCluster(cluster)) {
      Problem(Named(path) + " points outside the disk (cluster " + std::to_string(cluster) + ")");
      return length;
    }
    // In a chain 5, 6, 5 the second visit to 5 finds this chain's own index: a loop, length 2. A
    // later file running 9, 6 finds the other index at 6: shared, length 1. Stopping here also
    // bounds the loop, as each turn claims a cluster nobody held.
    if (owner_[cluster] != kNoOwner) {
      Problem(owner_[cluster] == me
                  ? Named(path) + " has a chain that loops (cluster " + std::to_string(cluster) +
                        ")"
                  : Named(paths_[owner_[cluster]]) + " and " + Named(path) + " share clusters");
      return length;
    }
    owner_[cluster] = me;
    ++length;
    switch (table.StateOf(cluster)) {
      case ClusterState::kNext: cluster = table.Next(cluster); break;
      case ClusterState::kEnd: return length;
      case ClusterState::kFree:
        Problem(Named(path) + " contains a free cluster (" + std::to_string(cluster) + ")");
        return length;
      case ClusterState::kBad:
        Problem(Named(path) + " contains a bad cluster (" + std::to_string(cluster) + ")");
        return length;
      case ClusterState::kOutside:
        Problem(Named(path) + " points outside the disk (after cluster " + std::to_string(cluster) +
                ")");
        return length;
    }
  }
}

void Walk::Entry(const TreeDirectory& directory, const DirectoryEntry& entry) {
  const std::string path = (directory.path.empty() ? "" : directory.path + "/") +
                           (entry.long_name.empty() ? entry.short_name : entry.long_name);
  if (entry.directory()) {
    if (entry.first_cluster == 0)
      Problem(Named(path) + " is a directory without clusters");
    else
      Chain(path, entry.first_cluster);
    return;
  }
  const std::uint64_t cluster = boot_.cluster_bytes;
  // Rounded up to whole clusters: 5000 bytes in clusters of 2048 need (5000 + 2047) / 2048 = 3.
  const std::uint64_t needed = (std::uint64_t{entry.size} + cluster - 1) / cluster;
  if (entry.first_cluster == 0) {
    if (needed != 0)
      Problem(Named(path) + " is " + std::to_string(entry.size) + " bytes but has no clusters");
    return;
  }
  // Chain reports a broken chain itself; the length is then only a part, and comparing it would
  // report the same damage twice.
  const std::size_t before = check_.problem_count;
  const std::uint64_t length = Chain(path, entry.first_cluster);
  if (check_.problem_count == before && length != needed)
    Problem(Named(path) + " is " + std::to_string(entry.size) + " bytes, its cluster chain " +
            std::to_string(length * cluster) + " bytes");
}

void Walk::Directories() {
  const VolumeTree& tree = check_.tree;
  // No entry names the FAT32 root; left unclaimed, its chain would be counted as lost.
  if (boot_.type == FatType::kFat32) Chain("", boot_.root_cluster);
  for (const TreeDirectory& directory : tree.directories())
    for (const DirectoryEntry& entry : directory.entries)
      if (!entry.dot()) Entry(directory, entry);
}

void Walk::Lost() {
  const AllocationTable& table = check_.table;
  for (std::uint32_t cluster = 2; cluster <= table.last(); ++cluster) {
    const ClusterState state = table.StateOf(cluster);
    // Bad clusters are marked so on purpose and belong to no file, so they are not lost.
    if (owner_[cluster] == kNoOwner && state != ClusterState::kFree && state != ClusterState::kBad)
      ++check_.lost_clusters;
  }
  if (check_.lost_clusters != 0)
    Problem(std::to_string(check_.lost_clusters) +
            (check_.lost_clusters == 1 ? " cluster is" : " clusters are") +
            " taken, but no file or directory holds them (lost clusters)");
}

}  // namespace

std::string VolumeCheck::Summary() const {
  if (result == Result::kUnreadable || result == Result::kTooLarge) return not_checked;
  std::string line;
  for (const std::string& problem : problems) line += (line.empty() ? "" : "; ") + problem;
  if (problem_count > problems.size())
    line += " (and " + std::to_string(problem_count - problems.size()) + " more)";
  return line;
}

VolumeCheck CheckVolume(int fd, const BootSector& boot) {
  VolumeCheck check;
  std::string why;
  switch (check.table.Load(fd, boot, why)) {
    case AllocationTable::Read::kRead: break;
    case AllocationTable::Read::kTooLarge:
      check.result = VolumeCheck::Result::kTooLarge;
      check.not_checked = why;
      return check;
    case AllocationTable::Read::kUnreadable:
      check.result = VolumeCheck::Result::kUnreadable;
      check.not_checked = why;
      return check;
    case AllocationTable::Read::kDamaged:
      check.result = VolumeCheck::Result::kDamaged;
      check.problems.push_back(why);
      check.problem_count = 1;
      return check;
  }
  if (std::string unread = check.tree.Read(fd, boot, check.table); !unread.empty()) {
    // The kind of failure is told by the text alone: a reason with these words is a failed read,
    // any other a bound exceeded. Rewording a message in the tree's reader can change the result.
    check.result = unread.find("cannot be read") != std::string::npos
                       ? VolumeCheck::Result::kUnreadable
                       : VolumeCheck::Result::kTooLarge;
    check.not_checked = std::move(unread);
    return check;
  }
  Walk walk(boot, check);
  walk.Directories();
  walk.Lost();
  check.result =
      check.problem_count == 0 ? VolumeCheck::Result::kConsistent : VolumeCheck::Result::kDamaged;
  return check;
}

std::vector<std::uint32_t> ChainOf(const AllocationTable& table, std::uint32_t first) {
  std::vector<std::uint32_t> chain;
  // No owners are kept here, so the length is what ends a looping chain: with `last()` 10 it stops
  // at 11 clusters.
  for (std::uint32_t cluster = first; table.IsCluster(cluster) && chain.size() <= table.last();) {
    chain.push_back(cluster);
    if (table.StateOf(cluster) != ClusterState::kNext) break;
    cluster = table.Next(cluster);
  }
  return chain;
}

}  // namespace volume
