/*
 * Turns the text of a recursive mdir, or directories already read elsewhere, into one listing that
 * can be searched by path and name. Parse goes line by line: a header opens a directory, and the
 * entry lines after it are added to that directory until the next header. Headers may use long
 * names, so they are resolved through the entries of directories listed earlier into paths of
 * short names. Both ways in end by building sorted indices, which the look-ups need; entries
 * changed after that would need the indices built again.
 */
#include "volume/volume_listing.hpp"

#include <algorithm>
#include <utility>

#include "base/case_fold.hpp"

namespace volume {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Takes the word off the front of `text` and leaves the blanks behind it, which ParseEntry needs
// to find a long name after the time. At the end of the text the word is empty.
std::string_view NextWord(std::string_view& text) {
  text = TrimLeft(text);
  const auto end = std::min(text.find(' '), text.size());
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

bool AllDigits(std::string_view text) {
  // `all_of` is true for an empty range, so a missing size has to be turned away first.
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Skips whatever is not a digit, because mdir groups the free bytes with blanks: "1 457 664" gives
// 1457664. Callers that need digits alone ask AllDigits first.
std::uint64_t Number(std::string_view digits) {
  std::uint64_t value = 0;
  for (const char c : digits)
    if (c >= '0' && c <= '9') value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

// Byte order of the names with the letters folded: the order binary searches use.
bool FoldedLess(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so that bytes above 127 sort after ASCII whether or not `char` is
    // signed.
    const auto x = static_cast<unsigned char>(base::FoldCase(a[i]));
    const auto y = static_cast<unsigned char>(base::FoldCase(b[i]));
    if (x != y) return x < y;
  }
  // A name sorts before the longer ones it begins: "SUB" before "SUB/DEEPER", and the root's ""
  // before everything.
  return a.size() < b.size();
}

// The first `count` characters of `text` (in UTF-8, as mdir prints the names' code page), taken
// off its front; false when it holds fewer.
bool TakeCharacters(std::string_view& text, std::size_t count, std::string_view& taken) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (at >= text.size()) return false;
    // Steps over the first byte, then over the continuation bytes (10xxxxxx) that belong to it, so
    // a two-byte "É" fills one column, not two.
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  taken = text.substr(0, at);
  text.remove_prefix(at);
  return true;
}

// "GAME     ZIP      5000 2001-02-03   4:05  Long name": the short name in its two columns
// (eight characters and three), then the size or <DIR>, the date and the time, then the long
// name when there is one.
bool ParseEntry(std::string_view line, VolumeEntry& entry) {
  std::string_view rest = line;
  std::string_view base, gap, extension;
  // The columns are cut by count, not at blanks, because a short name may itself hold a blank. A
  // blank in the first column marks mdir's own lines, not an entry.
  if (line.empty() || line[0] == ' ' || !TakeCharacters(rest, 8, base) ||
      !TakeCharacters(rest, 1, gap) || gap != " " || !TakeCharacters(rest, 3, extension))
    return false;
  base = TrimRight(base);
  extension = TrimRight(extension);
  const std::string_view size = NextWord(rest);
  const std::string_view date = NextWord(rest);
  const std::string_view time = NextWord(rest);
  if (date.size() != 10 || date[4] != '-' || date[7] != '-' || time.find(':') == time.npos)
    return false;
  // `entry` is written only from here on, when nothing but a bad size can still refuse the line,
  // and that writes nothing either. Parse relies on this when it tries the same entry again with a
  // longer line.
  if (size == "<DIR>")
    entry.directory = true;
  else if (AllDigits(size))
    entry.size = Number(size);
  else
    return false;
  // A DOS machine reads the short name in capitals, whatever case bits mtools shows.
  entry.name = std::string(base);
  if (!extension.empty()) entry.name += "." + std::string(extension);
  for (char& c : entry.name) c = base::FoldCase(c);
  // One blank ends the time; a long name follows after a second one.
  if (StartsWith(rest, "  ")) entry.long_name = std::string(rest.substr(2));
  return true;
}

// `name` with its letters in capitals, Latin-1's in UTF-8 too: mdir names a directory in its
// header in the capitals stored, and shows its entry in the small letters its case bits ask.
std::string Capitals(std::string_view name) {
  std::string out(name);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = base::FoldCase(out[i]);
    const auto next = i + 1 < out.size() ? static_cast<unsigned char>(out[i + 1]) : 0;
    // In UTF-8 the small letters U+00E0 to U+00FE are C3 A0 to C3 BE, and each capital lies 0x20
    // lower: "é", C3 A9, becomes C3 89, "É". C3 B7 is the division sign, no letter, and stays.
    if (static_cast<unsigned char>(out[i]) == 0xC3 && next >= 0xA0 && next <= 0xBE && next != 0xB7)
      out[++i] = static_cast<char>(next - 0x20);
  }
  return out;
}

}  // namespace

// Resolves a header such as "/SUB/Long name" from the root down: "SUB" is looked up in the
// directory with path "", giving "SUB", then "Long name" in the directory "SUB", giving for
// instance "SUB/LONGNA~1". For the root alone there is no component and the path stays "". The
// pointer returned holds only until the next directory is added.
VolumeDirectory* VolumeListing::AddDirectory(std::string_view header_path, std::string& problem) {
  // "::/" the root, "::/SUB/Long name" below it: each component is an entry of the directory
  // before it, listed earlier, named there by its long name where it has one.
  std::string path;
  std::string_view rest = header_path;
  while (!rest.empty()) {
    const auto slash = std::min(rest.find('/'), rest.size());
    const std::string_view component = rest.substr(0, slash);
    rest.remove_prefix(std::min(slash + 1, rest.size()));
    if (component.empty()) continue;
    const VolumeDirectory* parent = nullptr;
    for (const VolumeDirectory& known : directories_)
      if (known.path == path) parent = &known;
    const VolumeEntry* step = nullptr;
    if (parent != nullptr)
      for (const VolumeEntry& entry : parent->entries)
        if (entry.directory && (base::EqualFolded(entry.long_name, component) ||
                                Capitals(entry.name) == Capitals(component)))
          step = &entry;
    if (step == nullptr) {
      problem = "mdir listed directory \"" + std::string(header_path) +
                "\" before the directory that holds it";
      return nullptr;
    }
    if (!path.empty()) path += '/';
    path += step->name;
  }
  // The name index stays empty until Index runs, when the entries are complete.
  directories_.push_back(VolumeDirectory{path, {}, {}});
  return &directories_.back();
}

bool VolumeListing::Parse(std::string_view text, std::string& problem) {
  directories_.clear();
  directories_by_path_.clear();
  free_bytes_ = 0;
  label_.clear();
  // An index rather than a pointer, since adding a directory may move the ones before it.
  std::size_t current = 0;
  bool in_directory = false;
  while (!text.empty()) {
    const auto end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (TrimRight(line).empty()) continue;
    if (StartsWith(line, " Volume in drive ")) {
      const auto is = line.find(" is ");
      // A line without " is " names no label, and the label stays empty.
      if (is != line.npos) label_ = std::string(TrimRight(line.substr(is + 4)));
      continue;
    }
    if (StartsWith(line, " Volume Serial Number") || line == "No files" ||
        StartsWith(line, "Total files listed:"))
      continue;
    if (StartsWith(line, "Directory for ::")) {
      // 16 is the length of "Directory for ::", so the path handed on begins at its "/".
      VolumeDirectory* added = AddDirectory(line.substr(16), problem);
      if (added == nullptr) return false;
      current = directories_.size() - 1;
      in_directory = true;
      continue;
    }
    if (line[0] == ' ') {  // "        2 files    5 000 bytes", "    1 457 664 bytes free"
      const std::string_view words = TrimLeft(line);
      if (words.size() > 11 && words.substr(words.size() - 11) == " bytes free") {
        // 11 is the length of " bytes free"; what stands before it is the number, blanks included.
        free_bytes_ = Number(words.substr(0, words.size() - 11));
        continue;
      }
      if (words.find(" file") != words.npos && words.find(" bytes") != words.npos) continue;
    }
    VolumeEntry entry;
    const std::string_view first_line = line;
    // An entry line before any directory header has nowhere to go and is refused as unreadable.
    bool read = in_directory && ParseEntry(line, entry);
    // A name may hold a line feed, which mdir prints as it is: the entry goes on below.
    for (int joined = 0; in_directory && !read && joined < 11 && !text.empty(); ++joined) {
      const auto next_end = std::min(text.find('\n'), text.size());
      // Both views lie in the same text, so the longer line is made by stretching the view from
      // its old start over the line feed to the next line's end. Nothing is copied, and the line
      // feed counts as a character of the name. Eleven joins match the eleven characters of a
      // short name.
      line = std::string_view(line.data(),
                              static_cast<std::size_t>(text.data() - line.data()) + next_end);
      text.remove_prefix(std::min(next_end + 1, text.size()));
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      read = ParseEntry(line, entry);
    }
    if (!read) {
      // Quotes the line as it stood before any joining. After a failure the directories read so
      // far remain, but the path index is empty, so FindDirectory finds nothing.
      problem = "mdir printed a line this program cannot read: \"" + std::string(first_line) + "\"";
      return false;
    }
    if (entry.name == "." || entry.name == "..") continue;
    directories_[current].entries.push_back(std::move(entry));
  }
  if (directories_.empty()) {
    problem = "mdir listed no directory";
    return false;
  }
  Index();
  return true;
}

// Replaces all that an earlier Parse or Assign left, and builds the indices anew.
void VolumeListing::Assign(std::vector<VolumeDirectory> directories, std::uint64_t free_bytes,
                           std::string label) {
  directories_ = std::move(directories);
  free_bytes_ = free_bytes;
  label_ = std::move(label);
  directories_by_path_.clear();
  Index();
}

// Sorts positions, not the entries, so the order of the listing is kept. The sorts are stable: of
// two equal names the one listed first comes first, and it is the one a look-up returns.
void VolumeListing::Index() {
  for (VolumeDirectory& directory : directories_) {
    directory.by_name.resize(directory.entries.size());
    for (std::size_t i = 0; i < directory.by_name.size(); ++i) directory.by_name[i] = i;
    std::stable_sort(directory.by_name.begin(), directory.by_name.end(),
                     [&](std::size_t a, std::size_t b) {
                       return FoldedLess(directory.entries[a].name, directory.entries[b].name);
                     });
  }
  directories_by_path_.resize(directories_.size());
  for (std::size_t i = 0; i < directories_by_path_.size(); ++i) directories_by_path_[i] = i;
  std::stable_sort(directories_by_path_.begin(), directories_by_path_.end(),
                   [&](std::size_t a, std::size_t b) {
                     return FoldedLess(directories_[a].path, directories_[b].path);
                   });
}

const VolumeEntry* VolumeListing::Find(const VolumeDirectory& directory,
                                       std::string_view name) const {
  const auto at = std::lower_bound(directory.by_name.begin(), directory.by_name.end(), name,
                                   [&](std::size_t i, std::string_view key) {
                                     return FoldedLess(directory.entries[i].name, key);
                                   });
  // The search stops at the first name not less than the key, which may be a different name, so
  // equality is tested apart.
  if (at != directory.by_name.end() && base::EqualFolded(directory.entries[*at].name, name))
    return &directory.entries[*at];
  // Reached only when no short name matches, so a short name wins over another entry's equal long
  // name. The long names have no index and are gone through in order.
  for (const VolumeEntry& entry : directory.entries)
    if (!entry.long_name.empty() && base::EqualFolded(entry.long_name, name)) return &entry;
  return nullptr;
}

// Walks down from the root, turning each component into the entry's short name, because the index
// knows only short paths: "games\Long name" looks up "GAMES", then for instance "GAMES/LONGNA~1".
// A component that is missing or names a file gives nullptr.
const VolumeDirectory* VolumeListing::FindDirectory(std::string_view path) const {
  std::string short_path;
  const VolumeDirectory* directory = nullptr;
  auto lookup = [&](std::string_view key) -> const VolumeDirectory* {
    const auto at = std::lower_bound(
        directories_by_path_.begin(), directories_by_path_.end(), key,
        [&](std::size_t i, std::string_view k) { return FoldedLess(directories_[i].path, k); });
    if (at == directories_by_path_.end() || !base::EqualFolded(directories_[*at].path, key))
      return nullptr;
    return &directories_[*at];
  };
  directory = lookup("");
  while (directory != nullptr && !path.empty()) {
    std::size_t end = 0;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view component = path.substr(0, end);
    path.remove_prefix(std::min(end + 1, path.size()));
    // Leading, doubled and trailing separators count for nothing: "/SUB//DEEPER/" is "SUB/DEEPER".
    if (component.empty()) continue;
    const VolumeEntry* entry = Find(*directory, component);
    if (entry == nullptr || !entry->directory) return nullptr;
    if (!short_path.empty()) short_path += '/';
    short_path += entry->name;
    directory = lookup(short_path);
  }
  return directory;
}

std::size_t VolumeListing::file_count() const {
  std::size_t count = 0;
  for (const VolumeDirectory& directory : directories_)
    for (const VolumeEntry& entry : directory.entries) count += entry.directory ? 0 : 1;
  return count;
}

// Sizes in bytes as listed, not rounded up to clusters. ParseEntry leaves a directory's size at 0,
// so it adds nothing.
std::uint64_t VolumeListing::used_bytes() const {
  std::uint64_t used = 0;
  for (const VolumeDirectory& directory : directories_)
    for (const VolumeEntry& entry : directory.entries) used += entry.size;
  return used;
}

}  // namespace volume
