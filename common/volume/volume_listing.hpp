// One listing of a whole FAT volume: every directory with its entries (short names, sizes,
// kinds), the label and the free bytes, as one recursive mdir prints them: read in-process
// (listing_read.hpp), or from mdir's own output for a volume beyond the bounds of that read.
// Look-ups are case-blind, as on a directory drive, and cost a binary search, not a scan.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace volume {

struct VolumeEntry {
  std::string name;       // the short name, "GAME.ZIP", "README" (no dot without extension)
  std::string long_name;  // its long (VFAT) name, "" when it has none
  std::uint64_t size = 0;
  bool directory = false;
};

struct VolumeDirectory {
  std::string path;                  // short names joined by "/": "" the root, "SUB/DEEPER"
  std::vector<VolumeEntry> entries;  // in the listing's order, "." and ".." left out
  std::vector<std::size_t> by_name;  // indices into entries, by folded short name
};

class VolumeListing {
 public:
  // Reads what "mdir -/ -a" (or "mdir -a" for an empty root) printed; false, with `problem`
  // set, for a line that is none of the kinds mdir prints: a listing that may have been
  // misread is never taken for the volume's content.
  bool Parse(std::string_view text, std::string& problem);
  // Takes `directories` (the root first, each directory before those below it, paths in short
  // names), the free bytes and the label as they were read.
  void Assign(std::vector<VolumeDirectory> directories, std::uint64_t free_bytes,
              std::string label);

  // The directory at `path` (components separated by "/" or "\", matched case-blind by short
  // or long name; "" is the root); nullptr when there is none.
  const VolumeDirectory* FindDirectory(std::string_view path) const;
  // The entry `name` of `directory`, case-blind by short name, then by long name.
  const VolumeEntry* Find(const VolumeDirectory& directory, std::string_view name) const;

  const std::vector<VolumeDirectory>& directories() const { return directories_; }
  std::uint64_t free_bytes() const { return free_bytes_; }
  const std::string& label() const { return label_; }
  std::size_t file_count() const;
  std::uint64_t used_bytes() const;  // the files' sizes added up

 private:
  VolumeDirectory* AddDirectory(std::string_view header_path, std::string& problem);
  void Index();

  std::vector<VolumeDirectory> directories_;
  std::vector<std::size_t> directories_by_path_;  // by folded path
  std::uint64_t free_bytes_ = 0;
  std::string label_;
};

}  // namespace volume
