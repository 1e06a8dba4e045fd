/*
 * Holds parts of a FAT12 or FAT16 volume in memory as pieces, each with its byte offset, and
 * rewrites those that differ later. Take comes first: it drops earlier pieces and reads the tables
 * and root as one. KeepDirectory can then add one directory, a piece for each cluster that
 * ClustersOf finds. PutBack compares the pieces with the volume and writes only where needed.
 */
#include "volume/fat_metadata.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/case_fold.hpp"
#include "host/interrupted_call.hpp"
#include "host/system_calls.hpp"
#include "host/write_all.hpp"
#include "volume/allocation_table.hpp"
#include "volume/volume_check.hpp"
#include "volume/volume_tree.hpp"

namespace volume {
namespace {

// Pread may return less than asked, so it goes on until the buffer is full. The end of the file
// sets no errno, hence EIO.
bool ReadAt(int fd, std::uint64_t offset, std::vector<unsigned char>& into) {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t got = host::RetryInterrupted([&] {
      return host::Pread(fd, into.data() + done, into.size() - done,
                         static_cast<off_t>(offset + done));
    });
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

std::vector<std::uint32_t> ClustersOf(const FatVolume& volume, std::string_view path) {
  AllocationTable table;
  std::string problem;
  if (table.Load(volume.fd(), volume.boot(), problem) != AllocationTable::Read::kRead) return {};
  VolumeTree tree;
  tree.Read(volume.fd(), volume.boot(), table);  // what it could read; the rest is not found
  // Data clusters are numbered from 2, so a first cluster of 0 leads to no chain and is passed
  // over.
  for (const TreeDirectory& directory : tree.directories())
    if (directory.first_cluster != 0 && base::EqualFolded(directory.short_path, path))
      return ChainOf(table, directory.first_cluster);
  return {};
}

bool FatMetadata::Take(const FatVolume& volume) {
  pieces_.clear();
  has_directory_ = false;
  const BootSector& boot = volume.boot();
  if (!volume.ok() || boot.type == FatType::kFat32) return false;
  Piece tables{boot.fat_offset, {}};
  // One run from the first FAT to the end of the root: with the FAT at 512, the root at 9728 and
  // 224 entries, 9728 + 7168 - 512 = 16384 bytes.
  const std::uint64_t size =
      boot.root_offset + std::uint64_t{boot.root_entries} * 32 - tables.offset;
  if (size > kMostKept) return false;  // a parameter block that claims more than FAT16 needs
  tables.bytes.resize(static_cast<std::size_t>(size));
  if (!ReadAt(volume.fd(), tables.offset, tables.bytes)) return false;
  pieces_.push_back(std::move(tables));
  return true;
}

bool FatMetadata::KeepDirectory(const FatVolume& volume, std::string_view directory) {
  if (pieces_.empty() || has_directory_) return false;
  const BootSector& boot = volume.boot();
  const std::uint64_t data = boot.root_offset + std::uint64_t{boot.root_entries} * 32;
  std::uint64_t kept = pieces_.front().bytes.size();
  // Gathered apart from pieces_, so that a failure half-way leaves what Take kept as it was.
  std::vector<Piece> pieces;
  for (const std::uint32_t cluster : ClustersOf(volume, directory)) {
    if ((kept += boot.cluster_bytes) > kMostKept) return false;
    // Cluster 2 is the first of the data area: with clusters of 512 bytes, cluster 5 begins 1536
    // bytes into it.
    Piece piece{data + std::uint64_t{cluster - 2} * boot.cluster_bytes,
                std::vector<unsigned char>(boot.cluster_bytes)};
    if (!ReadAt(volume.fd(), piece.offset, piece.bytes)) return false;
    pieces.push_back(std::move(piece));
  }
  if (pieces.empty()) return false;
  pieces_.insert(pieces_.end(), pieces.begin(), pieces.end());
  has_directory_ = true;
  directory_ = std::string(directory);
  return true;
}

bool FatMetadata::PutBack(const FatVolume& volume) const {
  std::vector<const Piece*> changed;
  for (const Piece& piece : pieces_) {
    std::vector<unsigned char> now(piece.bytes.size());
    // A piece that cannot be read back counts as changed and is written too.
    if (!ReadAt(volume.fd(), piece.offset, now) || now != piece.bytes) changed.push_back(&piece);
  }
  if (changed.empty()) return true;
  // The volume was opened for reading only; its own file is opened again for the write.
  const std::string self = "/proc/self/fd/" + std::to_string(volume.fd());
  const int fd = host::RetryInterrupted(
      [&] { return host::Open(self.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) return false;
  bool put = true;
  // After the first failure put stays false, so the remaining pieces and the sync are skipped.
  for (const Piece* piece : changed)
    put = put &&
          host::Lseek(fd, static_cast<off_t>(piece->offset), SEEK_SET) ==
              static_cast<off_t>(piece->offset) &&
          host::WriteAll(fd, std::string_view(reinterpret_cast<const char*>(piece->bytes.data()),
                                              piece->bytes.size()))
              .complete;
  put = put && host::RetryInterrupted([&] { return host::Fdatasync(fd); }) == 0;
  // Closing may change errno, and the caller needs that of the failed write.
  const int error = errno;
  host::Close(fd);
  errno = error;
  return put;
}

}  // namespace volume
