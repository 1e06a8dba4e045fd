/*
 * Walks a directory's bytes slot by slot, gathering long-name parts in one LongName until the
 * short entry after them takes them. Take stores each part and counts down to the next one due;
 * For hands the name over only if its checksum fits that entry, and clears the units either way.
 * Deleted slots and labels clear them too, so parts do not carry over to a later file.
 */
#include "volume/directory_entries.hpp"

#include <algorithm>
#include <array>

#include "base/utf8.hpp"

namespace volume {
namespace {

constexpr unsigned char kLongNamePart = 0x0F;
constexpr unsigned char kLabelAttribute = 0x08;
constexpr unsigned char kDeleted = 0xE5;
constexpr unsigned char kLastPart = 0x40;
// Where a long-name part keeps its 13 UTF-16 characters.
constexpr std::array<std::size_t, 13> kCharacterAt = {1,  3,  5,  7,  9,  14, 16,
                                                      18, 20, 22, 24, 28, 30};

// Joined byte by byte, so neither alignment nor the host's byte order matters: 0x34 0x12 gives
// 0x1234.
std::uint32_t Le16(const unsigned char* at) {
  return static_cast<std::uint32_t>(at[0] | at[1] << 8);
}

std::string ShortName(const unsigned char* entry) {
  std::string base(reinterpret_cast<const char*>(entry), 8);
  // A first byte of 0xE5 marks a deleted slot, so a name that really begins with it is stored with
  // 0x05.
  if (static_cast<unsigned char>(base[0]) == 0x05) base[0] = static_cast<char>(kDeleted);
  std::string extension(reinterpret_cast<const char*>(entry + 8), 3);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!extension.empty() && extension.back() == ' ') extension.pop_back();
  return extension.empty() ? base : base + "." + extension;
}

// Rotates the sum right by one bit, then adds the next byte modulo 256: 0x01 turns into 0x80
// before the addition. It needs the bytes as they are on disk, a leading 0x05 included.
unsigned char Checksum(const unsigned char* entry) {
  unsigned char sum = 0;
  for (std::size_t i = 0; i < 11; ++i)
    sum = static_cast<unsigned char>(((sum & 1) << 7) + (sum >> 1) + entry[i]);
  return sum;
}

std::string Utf8(const std::vector<std::uint16_t>& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t code = units[i];
    // A surrogate pair makes one character, and the ++i consumes its second half: 0xD83D 0xDE00
    // gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000)
      code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
    base::AppendUtf8(code, out);
  }
  return out;
}

// The long name being gathered from its parts, which come last part first.
struct LongName {
  std::vector<std::uint16_t> units;
  unsigned expected = 0;  // the number of the part that must come next; 0: none gathered
  unsigned char checksum = 0;

  void Take(const unsigned char* part) {
    const unsigned number = part[0] & 0x3F;
    if ((part[0] & kLastPart) != 0) {
      // The part flagged as last comes first, and its number sets the room for all: number 2 gives
      // 26 units.
      units.assign(std::size_t{number} * 13, 0xFFFF);
      checksum = part[13];
    } else if (number != expected || part[13] != checksum) {
      expected = 0;
      return;
    }
    // With number 0, number - 1 would wrap round and the index below would leave the vector.
    if (number == 0) {
      expected = 0;
      return;
    }
    for (std::size_t i = 0; i < kCharacterAt.size(); ++i)
      units[(number - 1) * 13 + i] = static_cast<std::uint16_t>(Le16(part + kCharacterAt[i]));
    expected = number - 1;
  }

  // The name, when every part came and they belong to the entry `entry`.
  std::string For(const unsigned char* entry) {
    const bool whole = expected == 0 && !units.empty() && checksum == Checksum(entry);
    std::vector<std::uint16_t> name;
    if (whole)
      for (const std::uint16_t unit : units) {
        // A name that fills its last part exactly has no zero unit and ends with the vector.
        if (unit == 0) break;
        name.push_back(unit);
      }
    units.clear();
    expected = 0;
    return Utf8(name);
  }
};

}  // namespace

std::vector<DirectoryEntry> ParseDirectory(std::span<const unsigned char> bytes,
                                           std::string* label) {
  std::vector<DirectoryEntry> entries;
  LongName long_name;
  for (std::size_t at = 0; at + kEntryBytes <= bytes.size(); at += kEntryBytes) {
    const unsigned char* entry = bytes.data() + at;
    if (entry[0] == 0x00) break;  // no slot after this one was ever used
    const unsigned char attributes = entry[11];
    if (entry[0] == kDeleted) {
      long_name.units.clear();
      long_name.expected = 0;
      continue;
    }
    // Must come before the label test, because 0x0F contains the label bit 0x08.
    if ((attributes & 0x3F) == kLongNamePart) {
      long_name.Take(entry);
      continue;
    }
    if ((attributes & kLabelAttribute) != 0) {
      // Called only to clear the gathered parts; the name is dropped.
      long_name.For(entry);
      if (label != nullptr && label->empty())
        label->assign(reinterpret_cast<const char*>(entry), 11);
      continue;
    }
    DirectoryEntry found;
    found.short_name = ShortName(entry);
    std::copy_n(entry, found.stored.size(), found.stored.begin());
    if (found.stored[0] == 0x05) found.stored[0] = kDeleted;
    found.long_name = long_name.For(entry);
    found.attributes = attributes;
    found.case_bits = entry[12] & 0x18;
    found.time = static_cast<std::uint16_t>(Le16(entry + 22));
    found.date = static_cast<std::uint16_t>(Le16(entry + 24));
    found.first_cluster = Le16(entry + 26) | Le16(entry + 20) << 16;
    found.size = Le16(entry + 28) | Le16(entry + 30) << 16;
    entries.push_back(std::move(found));
  }
  return entries;
}

}  // namespace volume
