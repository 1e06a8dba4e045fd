#include "names/names_in_directory.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/short_string.hpp"
#include "host/system_calls.hpp"
#include "names/dos_names.hpp"
#include "names/file_exists.hpp"
#include "names/names.hpp"
#include "names/volume_names.hpp"

namespace names {
namespace {

constexpr std::uint32_t kHashBasis = 2166136261u;
constexpr std::uint32_t kHashPrime = 16777619u;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool AllDots(std::string_view s) { return s.find_first_not_of('.') == std::string_view::npos; }

// "X:" or a path ending in a separator: a name joined to it is an entry of that directory.
bool IsDirectoryPrefix(std::string_view prefix) {
  if (prefix.size() == 2 && IsLetter(prefix[0]) && prefix[1] == ':') return true;
  return !prefix.empty() && IsSeparator(prefix.back());
}

// The entry the resolver looks for when `name` is joined to the prefix: the name less one
// trailing dot. Empty for a name that the pass leaves to the resolver: one that holds more
// than one component or a NUL, one of dots only, or one cut at 79 characters.
std::string_view EntryKey(std::string_view prefix, std::string_view name) {
  if (name.empty() || prefix.size() + name.size() > kMaxNameLength) return {};
  for (char c : name)
    if (IsSeparator(c) || c == '\0') return {};
  if (AllDots(name)) return {};
  if (name.back() == '.') name.remove_suffix(1);
  return name;
}

std::uint32_t FoldedHash(std::string_view text) {
  std::uint32_t hash = kHashBasis;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(base::FoldCase(c))) * kHashPrime;
  return hash;
}

// The names that fold to one spelling, and the first entry in byte order that matches them.
struct FoldedGroup {
  std::string_view key;  // one of its names' keys; any of them, compared folded
  std::uint32_t hash = 0;
  std::string first;
  unsigned char first_type = DT_UNKNOWN;
  bool matched = false;
};

struct WantedName {
  std::string_view key;
  std::size_t group = 0;
  bool exact = false;  // an entry has the key's own spelling
  unsigned char exact_type = DT_UNKNOWN;
};

class NameTable {
 public:
  // At most a quarter full, so that an entry that is no name (most of them) meets a free slot
  // at once.
  explicit NameTable(std::size_t names) {
    std::size_t size = 64;
    while (size < names * 4) size *= 2;
    slots_.assign(size, Slot{});
  }

  void Add(std::string_view key) {
    const std::uint32_t hash = FoldedHash(key);
    std::size_t slot = hash & (slots_.size() - 1);
    for (; slots_[slot].group != 0; slot = (slot + 1) & (slots_.size() - 1)) {
      const FoldedGroup& group = groups_[slots_[slot].group - 1];
      if (group.hash == hash && base::EqualFolded(group.key, key)) break;
    }
    if (slots_[slot].group == 0) {
      groups_.push_back({key, hash, {}, DT_UNKNOWN, false});
      slots_[slot] = {hash, static_cast<std::uint32_t>(groups_.size())};
    }
    names_.push_back({key, slots_[slot].group - 1, false, DT_UNKNOWN});
    longest_ = std::max(longest_, key.size());
  }

  // One directory entry: the groups it folds to, and the names it spells exactly.
  void Offer(const char* entry, unsigned char type) {
    std::uint32_t hash = kHashBasis;
    std::size_t length = 0;
    for (; entry[length] != '\0'; ++length) {
      if (length == longest_) return;
      hash = (hash ^ static_cast<unsigned char>(base::FoldCase(entry[length]))) * kHashPrime;
    }
    const std::string_view name(entry, length);
    for (std::size_t slot = hash & (slots_.size() - 1); slots_[slot].group != 0;
         slot = (slot + 1) & (slots_.size() - 1)) {
      if (slots_[slot].hash != hash) continue;
      const std::size_t index = slots_[slot].group - 1;
      FoldedGroup& group = groups_[index];
      if (!base::EqualFolded(group.key, name)) continue;
      if (!group.matched || name < std::string_view(group.first)) {
        group.first.assign(name);
        group.first_type = type;
        group.matched = true;
      }
      for (WantedName& wanted : names_)
        if (wanted.group == index && wanted.key == name) {
          wanted.exact = true;
          wanted.exact_type = type;
        }
      return;
    }
  }

  // The entry the resolver would take for name `index`; false when there is none.
  bool Answer(std::size_t index, std::string_view& spelling, unsigned char& type) const {
    const WantedName& wanted = names_[index];
    if (wanted.exact) {
      spelling = wanted.key;
      type = wanted.exact_type;
      return true;
    }
    const FoldedGroup& group = groups_[wanted.group];
    spelling = group.first;
    type = group.first_type;
    return group.matched;
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;   // the group's, so that a probe that misses reads nothing else
    std::uint32_t group = 0;  // group index + 1, 0 empty
  };
  std::vector<Slot> slots_;  // open addressing by folded hash
  std::vector<FoldedGroup> groups_;
  std::vector<WantedName> names_;
  std::size_t longest_ = 0;
};

EntryKind KindOfType(unsigned char type) {
  switch (type) {
    case DT_REG: return EntryKind::kRegular;
    case DT_DIR: return EntryKind::kDirectory;
    case DT_LNK:
    case DT_UNKNOWN: return EntryKind::kUnknown;
    default: return EntryKind::kOther;
  }
}

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kRegular;
  if (S_ISDIR(mode)) return EntryKind::kDirectory;
  if (S_ISLNK(mode)) return EntryKind::kUnknown;
  return EntryKind::kOther;
}

int OpenDirectory(const std::string& path) {
  const char* name = path.empty() ? "." : path.c_str();
  return host::Open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
}

// Calls offer(name, type) for every entry of the directory open as `fd`, the name's length
// bounded by its record; false on a read error.
template <typename Offer>
bool ForEachEntry(EntryBuffer& buffer, int fd, Offer&& offer) {
  char* const entry_buffer = buffer.data();
  for (;;) {
    const ssize_t got = host::Getdents64(fd, entry_buffer, EntryBuffer::kBytes);
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t offset = 0; offset < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entry_buffer + offset);
      offset += entry->d_reclen;
      offer(entry, static_cast<std::size_t>(entry->d_reclen) - offsetof(dirent64, d_name));
    }
  }
}

// Every entry of the directory open as `fd` offered to the table; false on a read error.
bool ReadEntries(EntryBuffer& buffer, int fd, NameTable& table) {
  return ForEachEntry(buffer, fd, [&](const dirent64* entry, std::size_t) {
    table.Offer(entry->d_name, entry->d_type);
  });
}

bool ReadDirectory(EntryBuffer& buffer, const std::string& path, NameTable& table) {
  const int fd = OpenDirectory(path);
  if (fd < 0) return false;
  const bool ok = ReadEntries(buffer, fd, table);
  host::Close(fd);
  return ok;
}

// The resolver's answer for an entry of the directory: a readable regular file.
bool ReadableEntry(const std::string& directory, std::string_view spelling, unsigned char type) {
  HostName file;
  file.path = directory;
  if (!file.path.empty() && file.path.back() != '/') file.path += '/';
  file.path += spelling;
  if (type == DT_LNK || type == DT_UNKNOWN) {
    struct stat st {};
    file.regular_file = host::Stat(file.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  } else {
    file.regular_file = type == DT_REG;
  }
  return IsReadableRegularFile(file);
}

}  // namespace

char* EntryBuffer::data() {
  // Left as it comes: a page the system never fills costs no memory.
  if (bytes_ == nullptr)
    bytes_ = std::make_unique_for_overwrite<std::max_align_t[]>(kBytes / sizeof(std::max_align_t));
  return reinterpret_cast<char*>(bytes_.get());
}

void FilesExistIn(Names& run_names, std::string_view prefix,
                  std::span<const std::string_view> names, std::span<bool> found) {
  const bool one_pass = IsDirectoryPrefix(prefix);
  // A directory on a FAT volume answers from the volume's one listing.
  const VolumeName on_volume = one_pass ? VolumeNameOf(run_names, prefix) : VolumeName{};
  if (on_volume.place != VolumePlace::kNotOnVolume) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string_view key = EntryKey(prefix, names[i]);
      found[i] = key.empty() ? FileExists(run_names, base::Join(prefix, names[i]).view())
                             : FileInDirectoryOnVolume(on_volume, key) != nullptr;
    }
    return;
  }
  std::vector<std::size_t> in_pass;
  NameTable table(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view key = one_pass ? EntryKey(prefix, names[i]) : std::string_view();
    if (key.empty()) {
      found[i] = FileExists(run_names, base::Join(prefix, names[i]).view());
      continue;
    }
    table.Add(key);
    in_pass.push_back(i);
  }
  if (in_pass.empty()) return;

  const HostName directory = ResolveDosName(run_names, prefix);
  if (directory.missing != Missing::kNone || !directory.is_directory) {
    for (std::size_t i : in_pass) found[i] = false;
    return;
  }
  if (!ReadDirectory(run_names.entry_buffer, directory.path, table)) {
    // What the resolver makes of a directory it cannot read is its own to say.
    for (std::size_t i : in_pass)
      found[i] = FileExists(run_names, base::Join(prefix, names[i]).view());
    return;
  }
  for (std::size_t k = 0; k < in_pass.size(); ++k) {
    std::string_view spelling;
    unsigned char type = DT_UNKNOWN;
    found[in_pass[k]] =
        table.Answer(k, spelling, type) && ReadableEntry(directory.path, spelling, type);
  }
}

DirectoryMatch FindEntry(Names& names, const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  struct stat st {};
  if (host::Lstat(path.c_str(), &st) == 0) return {std::string(name), KindOfMode(st.st_mode)};
  // What a directory that cannot be read means is the listing's own rule to apply.
  const int fd = OpenDirectory(directory);
  if (fd < 0) return names.listings.FindInDirectory(directory, name);
  DirectoryMatch best;
  const bool ok =
      ForEachEntry(names.entry_buffer, fd, [&](const dirent64* entry, std::size_t room) {
        if (room <= name.size() || entry->d_name[name.size()] != '\0' ||
            ::strnlen(entry->d_name, name.size()) != name.size() ||
            !base::SameFolded(entry->d_name, name.data(), name.size()))
          return;
        const std::string_view spelling(entry->d_name, name.size());
        if (best.kind == EntryKind::kMissing || spelling < std::string_view(best.name)) {
          best.name.assign(spelling);
          best.kind = KindOfType(entry->d_type);
        }
      });
  host::Close(fd);
  return ok ? best : names.listings.FindInDirectory(directory, name);
}

}  // namespace names
