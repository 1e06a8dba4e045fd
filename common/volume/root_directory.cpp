/*
 * Looks one 8.3 name up in a fixed root directory. The name is first brought into the padded
 * eleven-byte form that entries use, then the whole root is read at once and its 32-byte entries
 * are compared one by one. A FAT32 volume, a name of another form or an incomplete read gives the
 * unknown result, never a claim that the name is free.
 */
#include "volume/root_directory.hpp"

#include <unistd.h>

#include <array>
#include <vector>

#include "base/case_fold.hpp"
#include "host/interrupted_call.hpp"
#include "host/system_calls.hpp"

namespace volume {
namespace {

constexpr std::size_t kEntryBytes = 32;
constexpr unsigned char kLongNamePart = 0x0F;
constexpr unsigned char kDirectoryBit = 0x10;
constexpr unsigned char kLabelBit = 0x08;

// "GAME.ZIP" as a directory entry holds it: "GAME    ZIP". False for a name that is no 8.3 one.
bool EntryForm(std::string_view name, std::array<char, 11>& form) {
  form.fill(' ');
  const auto dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == name.npos ? std::string_view() : name.substr(dot + 1);
  // The split is at the first dot, so "A.B.C" leaves "B.C" as extension and is refused; "GAME."
  // passes and equals "GAME".
  if (base.empty() || base.size() > 8 || extension.size() > 3 ||
      extension.find('.') != extension.npos)
    return false;
  for (std::size_t i = 0; i < base.size(); ++i) form[i] = base::FoldCase(base[i]);
  for (std::size_t i = 0; i < extension.size(); ++i) form[8 + i] = base::FoldCase(extension[i]);
  return true;
}

bool SameName(const unsigned char* entry, const std::array<char, 11>& wanted) {
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    // A first byte 0x05 stands for 0xE5, which marks a deleted entry.
    const char held = i == 0 && entry[0] == 0x05 ? '\xE5' : static_cast<char>(entry[i]);
    if (base::FoldCase(held) != wanted[i]) return false;
  }
  return true;
}

// Low byte first: 00 02 01 00 gives 66048. The casts keep the shift by 24 unsigned.
std::uint32_t Le32(const unsigned char* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

}  // namespace

RootEntry FindInRoot(int fd, const BootSector& boot, std::string_view short_name) {
  std::array<char, 11> wanted{};
  if (boot.type == FatType::kFat32 || !EntryForm(short_name, wanted)) return {};
  std::vector<unsigned char> root(std::size_t{boot.root_entries} * kEntryBytes);
  const ssize_t got = host::RetryInterrupted([&] {
    return host::Pread(fd, root.data(), root.size(), static_cast<off_t>(boot.root_offset));
  });
  // Part of a root cannot prove a name absent, so a short read counts as unknown.
  if (got != static_cast<ssize_t>(root.size())) return {};
  for (std::size_t at = 0; at < root.size(); at += kEntryBytes) {
    const unsigned char* entry = root.data() + at;
    if (entry[0] == 0x00) break;  // no entry is used after this one
    const unsigned char attributes = entry[11];
    // Labels are passed over before the comparison, so a volume label spelled like the name is not
    // taken for a file.
    if (entry[0] == 0xE5 || attributes == kLongNamePart || (attributes & kLabelBit) != 0 ||
        !SameName(entry, wanted))
      continue;
    if ((attributes & kDirectoryBit) != 0) return {RootEntry::Kind::kOther, 0};
    return {RootEntry::Kind::kFile, Le32(entry + 28)};
  }
  return {RootEntry::Kind::kNone, 0};
}

}  // namespace volume
