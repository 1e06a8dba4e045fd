/*
 * Verifies a file on a FAT volume by reading the volume back. CheckCopy first has the whole volume
 * checked, then finds the entry by walking the checked tree, compares its size, and follows its
 * chain. BytesDiffer turns that chain into runs of adjacent clusters and Differ compares each run
 * with the source. The later steps lean on the first: chains are followed only on a volume found
 * consistent.
 */
#include "volume/copy_check.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/case_fold.hpp"
#include "volume/image_reads.hpp"
#include "volume/volume_check.hpp"

namespace volume {
namespace {

constexpr std::size_t kPiece = 64 * 1024;

// The "." and ".." entries are passed over, so a path cannot climb back through them. The result
// points into `directory.entries` and lives only as long as the tree.
const DirectoryEntry* Named(const TreeDirectory& directory, std::string_view name) {
  for (const DirectoryEntry& entry : directory.entries)
    if (!entry.dot() &&
        (base::EqualFolded(entry.short_name, name) || base::EqualFolded(entry.long_name, name)))
      return &entry;
  return nullptr;
}

// The entry at `path`, each directory on the way found by its first cluster; nullptr if none.
const DirectoryEntry* Find(const BootSector& boot, const VolumeTree& tree, std::string_view path) {
  // The fixed root of FAT12 and FAT16 has no cluster of its own and is looked up as 0.
  const TreeDirectory* directory =
      tree.DirectoryAt(boot.type == FatType::kFat32 ? boot.root_cluster : 0);
  while (directory != nullptr) {
    // When no separator is left, min turns npos into the path's length, which marks the last name.
    // "DIR/NAME" gives "DIR" with slash 3, then "NAME" with slash 4, its full length.
    const auto slash = std::min(path.find_first_of("/\\"), path.size());
    const DirectoryEntry* entry = Named(*directory, path.substr(0, slash));
    if (entry == nullptr || slash == path.size()) return entry;
    path.remove_prefix(slash + 1);
    // A plain file in the middle of a path ends the walk with nullptr.
    directory = entry->directory() ? tree.DirectoryAt(entry->first_cluster) : nullptr;
  }
  return nullptr;
}

// Both sides of a comparison, a piece at a time.
struct Pieces {
  // Allocated once for each file and reused for all of its runs.
  std::vector<unsigned char> copied = std::vector<unsigned char>(kPiece);
  std::vector<unsigned char> source = std::vector<unsigned char>(kPiece);
};

// "" when `length` bytes at `offset` of the volume are those at `at` of `source_fd`.
std::string Differ(int fd, std::uint64_t offset, int source_fd, std::uint64_t at,
                   std::uint64_t length, Pieces& pieces, bool& unreadable) {
  std::vector<unsigned char>& copied = pieces.copied;
  std::vector<unsigned char>& source = pieces.source;
  for (std::uint64_t done = 0; done < length;) {
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, length - done));
    if (!ReadWhole(fd, offset + done, std::span(copied.data(), piece))) {
      // Read failures and differences both come back as text; this flag is what lets CheckCopy
      // tell them apart.
      unreadable = true;
      return UnreadableAt(offset + done, "the disk");
    }
    if (!ReadWhole(source_fd, at + done, std::span(source.data(), piece))) {
      unreadable = true;
      return UnreadableAt(at + done, "the file copied");
    }
    const auto end = copied.begin() + static_cast<std::ptrdiff_t>(piece);
    // The position reported counts from 0 in the source file: the run's start `at`, plus the
    // pieces done, plus the index within this piece.
    const auto first = std::mismatch(copied.begin(), end, source.begin()).first;
    if (first != end)
      return "the copy's bytes differ from the file copied, from byte " +
             std::to_string(at + done + static_cast<std::uint64_t>(first - copied.begin()));
    done += piece;
  }
  return "";
}

// "" when the clusters of `chain` hold the first `size` bytes of `source_fd`: each run of
// clusters that follow one another on the disk read as one.
std::string BytesDiffer(int fd, const BootSector& boot, const std::vector<std::uint32_t>& chain,
                        int source_fd, std::uint64_t size, bool& unreadable) {
  Pieces pieces;
  std::uint64_t done = 0;
  for (std::size_t i = 0; i < chain.size() && done < size;) {
    // Chain 5, 6, 7, 9 gives a run of three from 5 and then a run of one. A run stops growing once
    // it reaches 64 KiB, which is 32 clusters of 2,048 bytes.
    std::size_t run = 1;
    while (i + run < chain.size() && chain[i + run] == chain[i] + run &&
           run * boot.cluster_bytes < kPiece)
      ++run;
    // The last run is cut to the file's size, so the unused tail of the last cluster is not
    // compared: 5,000 bytes in three clusters of 2,048 compare 5,000, not 6,144. An empty file
    // never enters the loop.
    const std::uint64_t length = std::min<std::uint64_t>(run * boot.cluster_bytes, size - done);
    std::string differ =
        Differ(fd, ClusterOffset(boot, chain[i]), source_fd, done, length, pieces, unreadable);
    if (!differ.empty()) return differ;
    done += length;
    i += run;
  }
  return "";
}

}  // namespace

CopyCheck CheckCopy(int fd, const BootSector& boot, std::string_view path, int source_fd,
                    std::uint64_t size) {
  // `entry` below points into check.tree, so `check` has to stay alive to the end of the function.
  const VolumeCheck check = CheckVolume(fd, boot);
  switch (check.result) {
    case VolumeCheck::Result::kConsistent: break;
    case VolumeCheck::Result::kDamaged: return {CopyCheck::Result::kDamaged, check.Summary()};
    case VolumeCheck::Result::kUnreadable: return {CopyCheck::Result::kUnreadable, check.Summary()};
    // kNotChecked counts as whole() for the caller: a volume too large to check does not make the
    // copy a failure.
    case VolumeCheck::Result::kTooLarge: return {CopyCheck::Result::kNotChecked, check.Summary()};
  }
  const std::string shown = "/" + std::string(path);
  const DirectoryEntry* entry = Find(boot, check.tree, path);
  if (entry == nullptr) return {CopyCheck::Result::kNotThere, shown + " is not there"};
  if (entry->directory()) return {CopyCheck::Result::kNotThere, shown + " is a directory"};
  if (entry->size != size)
    return {CopyCheck::Result::kNotThere, shown + " is " + std::to_string(entry->size) +
                                              " bytes, the file copied " + std::to_string(size)};
  // A consistent volume gives the entry a chain of exactly the clusters its size needs.
  const std::vector<std::uint32_t> chain = ChainOf(check.table, entry->first_cluster);
  // With no source to compare, the verdict rests on the volume's consistency and the entry's size.
  if (source_fd < 0) return {CopyCheck::Result::kWhole, ""};
  bool unreadable = false;
  std::string differ = BytesDiffer(fd, boot, chain, source_fd, size, unreadable);
  if (differ.empty()) return {CopyCheck::Result::kWhole, ""};
  // A read failure already names the disk or the source file, so the path is put only before a
  // difference in content.
  return {unreadable ? CopyCheck::Result::kUnreadable : CopyCheck::Result::kNotThere,
          (unreadable ? "" : shown + ": ") + differ};
}

}  // namespace volume
