/*
 * Turns the raw first sector of a volume into a BootSector: sizes and byte offsets for the FATs,
 * the root directory and the data area. ParseBootSector rejects implausible fields before it
 * calculates with them, derives the cluster count, chooses the FAT type from that count, and only
 * then reads the fields whose place or meaning depends on the type. A rejected sector comes back
 * through NotFat with `fat` false and a reason in `problem`.
 */
#include "volume/boot_sector.hpp"

namespace volume {
namespace {

// Built byte by byte, so neither the alignment of `at` nor the host's byte order matters.
std::uint32_t Le16(std::span<const unsigned char> s, std::size_t at) {
  return static_cast<std::uint32_t>(s[at] | s[at + 1] << 8);
}

std::uint32_t Le32(std::span<const unsigned char> s, std::size_t at) {
  return Le16(s, at) | Le16(s, at + 2) << 16;
}

// Zero is refused explicitly, because n & (n - 1) is 0 for it too; the division by sectors per
// cluster relies on that.
bool PowerOfTwo(std::uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

BootSector NotFat(std::string problem) {
  BootSector boot;
  boot.problem = std::move(problem);
  return boot;
}

// The field is 11 bytes padded at the end, so the padding goes first; only then can the
// placeholder "NO NAME" be recognized and reported as no label.
std::string LabelAt(std::span<const unsigned char> s, std::size_t at) {
  std::string label(reinterpret_cast<const char*>(s.data() + at), 11);
  while (!label.empty() && (label.back() == ' ' || label.back() == '\0')) label.pop_back();
  return label == "NO NAME" ? std::string() : label;
}

}  // namespace

std::string_view FatTypeName(FatType type) {
  switch (type) {
    case FatType::kFat12: return "FAT12";
    case FatType::kFat16: return "FAT16";
    case FatType::kFat32: return "FAT32";
  }
  return "FAT";
}

BootSector ParseBootSector(std::span<const unsigned char> s) {
  if (s.size() < kSectorSize) return NotFat("it is shorter than one sector (512 bytes)");
  // Every FAT boot record starts with a jump over its parameter block.
  if (!(s[0] == 0xEB || s[0] == 0xE9)) return NotFat("its first sector holds no FAT boot record");
  const std::uint32_t bytes_per_sector = Le16(s, 11);
  const std::uint32_t sectors_per_cluster = s[13];
  const std::uint32_t reserved = Le16(s, 14);
  const std::uint32_t fats = s[16];
  const std::uint32_t root_entries = Le16(s, 17);
  const std::uint32_t media = s[21];
  // The 16-bit field wins when it is set; zero there sends the reader to the 32-bit one. The total
  // of sectors below works the same way.
  const std::uint32_t fat_sectors = Le16(s, 22) != 0 ? Le16(s, 22) : Le32(s, 36);
  const std::uint32_t total_sectors = Le16(s, 19) != 0 ? Le16(s, 19) : Le32(s, 32);
  if (bytes_per_sector < 512 || bytes_per_sector > 4096 || !PowerOfTwo(bytes_per_sector) ||
      !PowerOfTwo(sectors_per_cluster) || reserved == 0 || fats == 0 || fat_sectors == 0 ||
      total_sectors == 0 || (media != 0xF0 && media < 0xF8))
    return NotFat("its first sector holds no valid FAT parameter block");
  // Root entries take 32 bytes each, rounded up to whole sectors: 224 entries are 7,168 bytes, or
  // 14 sectors of 512. FAT32 has 0 entries here and so 0 sectors.
  const std::uint64_t root_sectors =
      (std::uint64_t{root_entries} * 32 + bytes_per_sector - 1) / bytes_per_sector;
  const std::uint64_t meta = reserved + std::uint64_t{fats} * fat_sectors + root_sectors;
  // This also keeps the subtraction that gives the cluster count from wrapping below zero.
  if (meta >= total_sectors) return NotFat("its FAT parameter block leaves no room for any file");

  BootSector boot;
  boot.fat = true;
  boot.geometry = Le16(s, 24) != 0 && Le16(s, 26) != 0;
  boot.bytes_per_sector = bytes_per_sector;
  boot.cluster_bytes = bytes_per_sector * sectors_per_cluster;
  // A remainder too small for a whole cluster is dropped. A 1.44 MB floppy has 2,880 sectors, of
  // which 1 + 2 * 9 + 14 = 33 are overhead, leaving 2,847 clusters of one sector.
  boot.cluster_count = static_cast<std::uint32_t>((total_sectors - meta) / sectors_per_cluster);
  boot.capacity = std::uint64_t{boot.cluster_count} * boot.cluster_bytes;
  boot.volume_bytes = std::uint64_t{total_sectors} * bytes_per_sector;
  boot.root_entries = root_entries;
  boot.fat_offset = std::uint64_t{reserved} * bytes_per_sector;
  boot.fat_bytes = std::uint64_t{fat_sectors} * bytes_per_sector;
  boot.fat_count = fats;
  boot.root_offset = boot.fat_offset + boot.fat_bytes * fats;
  boot.data_offset = meta * bytes_per_sector;
  boot.media = media;
  // The kind follows from the count of clusters alone, whatever the record's type text says.
  if (boot.cluster_count < 4085)
    boot.type = FatType::kFat12;
  else if (boot.cluster_count < 65525)
    boot.type = FatType::kFat16;
  else
    boot.type = FatType::kFat32;
  // A FAT too small for its clusters would have mtools write past its end, into the next copy.
  const std::uint64_t entry_bits = boot.type == FatType::kFat12   ? 12
                                   : boot.type == FatType::kFat16 ? 16
                                                                  : 32;
  // The 2 stands for the entries before cluster 2. For that floppy, 2,849 * 12 = 34,188 bits fit
  // in the 36,864 of a nine-sector FAT.
  if ((std::uint64_t{boot.cluster_count} + 2) * entry_bits > boot.fat_bytes * 8)
    return NotFat("its FAT is too small for the clusters its parameter block counts");
  if (boot.type == FatType::kFat32) {
    // A FAT32 volume has no fixed root directory and no 16-bit FAT size, so either one contradicts
    // the type the cluster count gave.
    if (root_entries != 0 || Le16(s, 22) != 0)
      return NotFat("its FAT parameter block does not agree with itself");
    // Bit 7 of the extended flags: only the FAT that bits 0-3 name is kept up to date.
    boot.mirrored = (Le16(s, 40) & 0x80) == 0;
    boot.active_fat = Le16(s, 40) & 0x0F;
    boot.root_cluster = Le32(s, 44);
    // Four bits can name copies 0 to 15; one at or past fat_count would put the FAT's offset
    // beyond the copies.
    if (!boot.mirrored && boot.active_fat >= fats)
      return NotFat("its FAT parameter block names a FAT copy it does not have");
    // Serial and label are taken only after a 0x29 byte. In a FAT32 record all three lie 28 bytes
    // further on than in the others (66 against 38).
    if (s[66] == 0x29) {
      boot.serial = Le32(s, 67);
      boot.label = LabelAt(s, 71);
    }
  } else if (s[38] == 0x29) {
    boot.serial = Le32(s, 39);
    boot.label = LabelAt(s, 43);
  }
  return boot;
}

}  // namespace volume
