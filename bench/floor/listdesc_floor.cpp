// The floor of listdesc, run in the board's directory with DOS_DRIVE_P set: reads files.lst,
// looks each change of directory up in finddsc.drs, reads each directory group's listing once,
// 64 KiB at a time, with a hash of the group's folded names (the first line that begins with
// each, and the lines after it that begin with a blank; a line is looked up only when its first
// letter is some name's), stops reading once every entry is complete, and writes files.dsc (the
// same letter, byte for byte) in 256 KiB blocks, then erases files.lst. The listing's path is
// shown on standard error once a file line, a write each, as the program shows it: each as its
// file's lookup starts, so that one watching the screen sees the run go on.
#include <bitset>
#include <cstdio>
#include <cstdlib>

#include "one_pass.hpp"

namespace {

constexpr std::string_view kRule =
    "--------------------------------------------------------------------------------";
constexpr std::string_view kLetter[] = {
    "Dear Customer:",
    "",
    "    This text-file contains the listing of files and",
    "their descriptions of the files that are on the disks/tapes",
    "which you have recieved.",
    "",
    "    In some cases we may have had to omitt one or more",
    "of the requested files because of problems finding it",
    "or space limitations on the disks, and in some cases",
    "where we could not find a file we may have replaced it",
    "with a different one. But there should not be many (if any)",
    "cases where we have had to do one of these things.",
    "",
    "    Thanks for choosing Skyport 4 for your",
    "         telecommunications needs!",
    "",
    "        Mira Vandt and Corin Tavish,",
    "           Main System Operators",
    "",
    kRule,
};

// "P:\A\B" on drive P's directory.
std::string HostPath(std::string_view dos_path) {
  const char* drive = std::getenv("DOS_DRIVE_P");
  std::string path = drive != nullptr ? drive : ".";
  for (char c : dos_path.substr(2)) path += c == '\\' ? '/' : c;
  return path;
}

std::string ListingPath(const std::string& directory) {
  std::string path = "NONE";
  bool take = false;
  floor_pass::ForEachLine("finddsc.drs", [&](std::string_view line) {
    if (take) path = line;
    take = !take && line == directory;
    return true;
  });
  return path;
}

void Heading(floor_pass::BlockOutput& letter, const std::string& directory) {
  std::string heading(20 - (directory.size() + 1) / 2, ' ');
  heading += "FILES FROM DIRECTORY (";
  if (directory.size() < 2) heading += '0';
  heading += directory + ") ->";
  letter.Line({});
  letter.Line(heading);
  letter.Line({});
}

struct Entry {
  bool found = false;
  std::vector<std::string_view> lines;  // in the group's store
};

bool CopyGroup(const std::string& dos_path, const std::vector<std::string>& names,
               floor_pass::BlockOutput& letter) {
  floor_pass::FoldedSet keys;
  floor_pass::Store store;
  std::vector<std::size_t> key_of;
  std::bitset<13> lengths;
  std::bitset<256> first_bytes;
  for (const std::string& name : names) {
    key_of.push_back(keys.Add(name));
    lengths.set(name.size());
    if (!name.empty()) first_bytes.set(static_cast<unsigned char>(floor_pass::Fold(name[0])));
  }
  std::vector<Entry> entries(keys.size());
  std::vector<std::size_t> open;
  std::size_t wanted = keys.size();
  const bool read = floor_pass::ForEachLine(HostPath(dos_path).c_str(), [&](std::string_view line) {
    if (!open.empty()) {
      if (!line.empty() && line[0] == ' ') {
        const std::string_view kept(store.Keep(line), line.size());
        for (std::size_t key : open) entries[key].lines.push_back(kept);
        return true;
      }
      open.clear();
      if (wanted == 0) return false;
    }
    if (line.empty() || !first_bytes[static_cast<unsigned char>(floor_pass::Fold(line[0]))])
      return true;
    for (std::size_t length = std::min<std::size_t>(line.size(), 12); length > 0; --length) {
      if (!lengths[length]) continue;
      const long key = keys.Find(line.substr(0, length));
      if (key < 0 || entries[static_cast<std::size_t>(key)].found) continue;
      Entry& entry = entries[static_cast<std::size_t>(key)];
      entry.found = true;
      entry.lines.emplace_back(store.Keep(line), line.size());
      open.push_back(static_cast<std::size_t>(key));
      --wanted;
    }
    return true;
  });
  const std::string shown = dos_path + "\n";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (::write(2, shown.data(), shown.size()) != static_cast<ssize_t>(shown.size())) return false;
    for (std::string_view line : entries[key_of[i]].lines) letter.Line(line);
  }
  return read;
}

}  // namespace

int main() {
  std::vector<std::string> lines;
  if (!floor_pass::ForEachLine("files.lst", [&](std::string_view line) {
        lines.emplace_back(line);
        return true;
      }))
    return 1;
  floor_pass::BlockOutput letter("files.dsc");
  for (std::string_view line : kLetter) letter.Line(line);
  std::string previous = "00", path;
  std::vector<std::string> group;
  bool ok = true;
  for (std::size_t i = 8; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == '-') continue;
    std::string name = line.substr(0, 12);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const std::size_t close = line.find(']', 26);
    const std::string directory = line.size() > 26 ? line.substr(26, close - 26) : "";
    if (directory != previous) {
      if (!group.empty()) ok = CopyGroup(path, group, letter) && ok;
      group.clear();
      path = ListingPath(directory);
      Heading(letter, directory);
      previous = directory;
    }
    group.push_back(name);
  }
  if (!group.empty()) ok = CopyGroup(path, group, letter) && ok;
  letter.Line({});
  letter.Line(kRule);
  return ok && letter.Finish() && ::unlink("files.lst") == 0 ? 0 : 1;
}
