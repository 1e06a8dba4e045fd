/*
 * Builds a volume's listing from its open descriptor. The allocation table is loaded first,
 * because the tree read takes it; the tree is then flattened into a list of directories and the
 * free clusters are counted. The listing is assigned last, so an earlier return leaves it
 * untouched.
 */
#include "volume/listing_read.hpp"

#include <unordered_set>
#include <utility>
#include <vector>

#include "volume/allocation_table.hpp"
#include "volume/listed_name.hpp"
#include "volume/volume_tree.hpp"

namespace volume {
namespace {

// A name that begins with a blank is no name: mdir shows such an entry with none at all, and
// no name can find it.
bool Listed(const DirectoryEntry& entry) { return entry.stored[0] != ' '; }

class Gathered {
 public:
  explicit Gathered(const VolumeTree& tree) : tree_(tree) {}

  // `directory` and, depth first, every directory below it, each once.
  void Take(const TreeDirectory& directory, const std::string& path) {
    // A cluster already seen ends the descent, so directories that lead back to one another on a
    // damaged volume cannot recurse for ever.
    if (!seen_.insert(directory.first_cluster).second) return;
    const std::size_t at = out_.size();
    out_.push_back(VolumeDirectory{path, {}, {}});
    std::vector<std::pair<const TreeDirectory*, std::string>> below;
    for (const DirectoryEntry& entry : directory.entries) {
      if (!Listed(entry)) continue;
      VolumeEntry listed{ListedShortName(entry.stored, entry.case_bits), entry.long_name,
                         entry.directory() ? 0 : entry.size, entry.directory()};
      if (listed.name == "." || listed.name == "..") continue;
      // A directory the tree does not hold is still listed as an entry, but not descended into.
      if (listed.directory)
        if (const TreeDirectory* found = tree_.DirectoryAt(entry.first_cluster))
          below.emplace_back(found, path.empty() ? listed.name : path + "/" + listed.name);
      // The move may empty the name, so the path above must be built first.
      out_[at].entries.push_back(std::move(listed));
    }
    // With A and B in the root and C in A, the order is "", A, A/C, B.
    for (const auto& [next, next_path] : below) Take(*next, next_path);
  }

  std::vector<VolumeDirectory> Directories() && { return std::move(out_); }

 private:
  const VolumeTree& tree_;
  std::unordered_set<std::uint32_t> seen_;
  std::vector<VolumeDirectory> out_;
};

std::uint64_t FreeBytes(const BootSector& boot, const AllocationTable& table) {
  std::uint64_t free = 0;
  // Cluster numbers start at 2 and last() is included; 100 free clusters of 2048 bytes give
  // 204800.
  for (std::uint32_t cluster = 2; cluster <= table.last(); ++cluster)
    free += table.StateOf(cluster) == ClusterState::kFree ? 1 : 0;
  return free * boot.cluster_bytes;
}

}  // namespace

ListingRead ReadListing(int fd, const BootSector& boot, VolumeListing& listing,
                        std::string& problem) {
  if (!boot.geometry) return ListingRead::kLeftToMdir;
  AllocationTable table;
  switch (table.LoadKept(fd, boot, problem)) {
    case AllocationTable::Read::kRead: break;
    case AllocationTable::Read::kTooLarge: return ListingRead::kLeftToMdir;
    case AllocationTable::Read::kUnreadable:
    case AllocationTable::Read::kDamaged: return ListingRead::kFailed;
  }
  VolumeTree tree;
  if (std::string why = tree.Read(fd, boot, table); !why.empty()) {
    problem = std::move(why);
    return tree.beyond_bounds() ? ListingRead::kLeftToMdir : ListingRead::kFailed;
  }
  Gathered gathered(tree);
  // front() is taken as the root, so a successful tree read must leave at least one directory.
  gathered.Take(tree.directories().front(), "");
  listing.Assign(std::move(gathered).Directories(), FreeBytes(boot, table),
                 ListedLabel(tree.root_label()));
  return ListingRead::kRead;
}

}  // namespace volume
