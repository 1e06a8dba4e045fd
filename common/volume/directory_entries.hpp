// The 32-byte entries of one FAT directory, read from its bytes: each file or directory with
// its short name, its long (VFAT) name where the parts before it belong to it, its attributes,
// first cluster and size. Deleted entries, the volume label and long-name parts that belong to
// no entry are passed over, as a DOS machine passes over them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace volume {

inline constexpr std::size_t kEntryBytes = 32;
inline constexpr unsigned char kDirectoryAttribute = 0x10;

struct DirectoryEntry {
  std::string short_name;  // as stored, "README.TXT", "README" (no dot without extension)
  std::array<unsigned char, 11> stored{};  // the name's eleven bytes, a leading 0x05 as 0xE5
  std::string long_name;                   // in UTF-8, "" when it has none
  unsigned char attributes = 0;
  unsigned char case_bits = 0;  // 0x08: the base is shown in small letters, 0x10: the extension
  std::uint32_t first_cluster = 0;
  std::uint32_t size = 0;
  std::uint16_t date = 0, time = 0;  // of its last change, as DOS packs them
  bool directory() const { return (attributes & kDirectoryAttribute) != 0; }
  bool dot() const { return short_name == "." || short_name == ".."; }
};

// The entries of the directory whose bytes are `bytes` (its whole clusters, or the fixed root),
// up to the first never-used slot. `label`, when given, gets the eleven bytes of the first
// volume label entry, or stays empty when there is none.
std::vector<DirectoryEntry> ParseDirectory(std::span<const unsigned char> bytes,
                                           std::string* label = nullptr);

}  // namespace volume
