// The floor of listdesc, run in the board's directory with DOS_DRIVE_P set: reads files.lst,
// looks each change of directory up in finddsc.drs, reads each directory group's listing once
// with a hash of the group's folded names (the first line that begins with each, and the
// lines after it that begin with a blank), shows the listing's path once a file line and
// writes files.dsc at once, then erases files.lst.
#include <bitset>
#include <cstdio>
#include <cstdlib>

#include "one_pass.hpp"

namespace {

// "P:\A\B" on drive P's directory.
std::string HostPath(std::string_view dos_path) {
  std::string path = std::getenv("DOS_DRIVE_P") != nullptr ? std::getenv("DOS_DRIVE_P") : ".";
  for (char c : dos_path.substr(2)) path += c == '\\' ? '/' : c;
  return path;
}

std::string ListingPath(std::string_view directory) {
  std::string path = "NONE";
  bool take = false;
  floor_pass::ForEachLine("finddsc.drs", [&](std::string_view line) {
    if (take) path = line;
    take = !take && line == directory;
    return true;
  });
  return path;
}

bool CopyGroup(const std::string& dos_path, const std::vector<std::string>& names,
               std::string& letter) {
  floor_pass::FoldedSet keys;
  std::vector<std::size_t> key_of;
  std::bitset<13> lengths;
  std::bitset<256> first_bytes;
  for (const std::string& name : names) {
    key_of.push_back(keys.Add(name));
    lengths.set(name.size());
    if (!name.empty()) first_bytes.set(static_cast<unsigned char>(floor_pass::Fold(name[0])));
  }
  std::vector<std::vector<std::string>> entries(keys.size());
  std::vector<char> found(keys.size(), 0);
  std::vector<std::size_t> open;
  std::size_t wanted = keys.size();
  const bool read = floor_pass::ForEachLine(HostPath(dos_path).c_str(), [&](std::string_view line) {
    if (!open.empty()) {
      if (!line.empty() && line[0] == ' ') {
        for (std::size_t key : open) entries[key].emplace_back(line);
      } else {
        open.clear();
        if (wanted == 0) return false;
      }
    }
    if (line.empty() || !first_bytes[static_cast<unsigned char>(floor_pass::Fold(line[0]))])
      return true;
    for (std::size_t length = std::min<std::size_t>(line.size(), 12); length > 0; --length) {
      if (!lengths[length]) continue;
      const long key = keys.Find(line.substr(0, length));
      if (key >= 0 && !found[static_cast<std::size_t>(key)]) {
        found[static_cast<std::size_t>(key)] = 1;
        entries[static_cast<std::size_t>(key)].emplace_back(line);
        open.push_back(static_cast<std::size_t>(key));
        --wanted;
      }
    }
    return true;
  });
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::fprintf(stderr, "%s\n", dos_path.c_str());
    for (const std::string& line : entries[key_of[i]]) letter.append(line).append("\r\n");
  }
  return read;
}

}  // namespace

int main() {
  std::string letter;
  for (int i = 0; i < 20; ++i) letter += "    A line of the letter to the customer, as long.\r\n";
  std::string previous = "00", path;
  std::vector<std::string> group;
  std::vector<std::string> lines;
  if (!floor_pass::ForEachLine("files.lst", [&](std::string_view line) {
        lines.emplace_back(line);
        return true;
      }))
    return 1;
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
      letter += "\r\n                   FILES FROM DIRECTORY (" + directory + ") ->\r\n\r\n";
      previous = directory;
    }
    group.push_back(name);
  }
  if (!group.empty()) ok = CopyGroup(path, group, letter) && ok;
  letter += "\r\n" + std::string(80, '-') + "\r\n";
  return ok && floor_pass::WriteFile("files.dsc", letter) && ::unlink("files.lst") == 0 ? 0 : 1;
}
