// The floor of pairpick: NAMES LOOKUP OUTPUT, one pass over LOOKUP for all the names with a
// hash of their folded texts, partners gathered per name, the output written at once.
#include <bitset>
#include <cstdio>

#include "one_pass.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: floor_pairpick NAMES LOOKUP OUTPUT\n");
    return 2;
  }
  std::vector<std::string> names;
  std::vector<std::size_t> key_of;
  floor_pass::FoldedSet keys;
  std::bitset<256> lengths;
  if (!floor_pass::ForEachLine(argv[1], [&](std::string_view line) {
        names.emplace_back(line);
        key_of.push_back(keys.Add(line));
        lengths.set(line.size());
        return true;
      }))
    return 1;
  std::vector<std::vector<std::string>> partners(keys.size());
  long waiting = -1;
  if (!floor_pass::ForEachLine(argv[2], [&](std::string_view line) {
        const long taken_by = waiting;
        if (taken_by >= 0) partners[static_cast<std::size_t>(taken_by)].emplace_back(line);
        const long key = lengths[line.size()] ? keys.Find(line) : -1;
        waiting = key != taken_by ? key : -1;
        return true;
      }))
    return 1;
  if (waiting >= 0) partners[static_cast<std::size_t>(waiting)].emplace_back();
  std::string output;
  for (std::size_t i = 0; i < names.size(); ++i) {
    output.append(names[i]).append("\r\n");
    for (const std::string& partner : partners[key_of[i]]) output.append(partner).append("\r\n");
  }
  return floor_pass::WriteFile(argv[3], output) ? 0 : 1;
}
