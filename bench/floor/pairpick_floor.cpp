// The floor of pairpick: NAMES LOOKUP OUTPUT. The names go into a hash of their folded texts;
// LOOKUP is read once, 64 KiB at a time, each line of a length some name has looked up there;
// each partner is kept as found, in chunks that never move, chained to its name's text; then
// every name and its partners are written in 256 KiB blocks.
#include <bitset>
#include <cstdio>

#include "one_pass.hpp"

namespace {

constexpr std::uint32_t kNone = ~std::uint32_t{0};

struct Partner {
  const char* text;
  std::uint32_t length;
  std::uint32_t next;
};
struct Key {
  std::uint32_t first = kNone, last = kNone;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: floor_pairpick NAMES LOOKUP OUTPUT\n");
    return 2;
  }
  floor_pass::Store store;
  std::vector<std::string_view> names;
  std::vector<std::uint32_t> key_of;
  floor_pass::FoldedSet keys;
  std::bitset<floor_pass::kLongest + 1> lengths;
  if (!floor_pass::ForEachLine(argv[1], [&](std::string_view line) {
        names.emplace_back(store.Keep(line), line.size());
        key_of.push_back(static_cast<std::uint32_t>(keys.Add(line)));
        lengths.set(line.size());
        return true;
      }))
    return 1;
  std::vector<Key> chains(keys.size());
  std::vector<Partner> partners;
  auto add = [&](long key, std::string_view partner) {
    const auto p = static_cast<std::uint32_t>(partners.size());
    partners.push_back({store.Keep(partner), static_cast<std::uint32_t>(partner.size()), kNone});
    Key& k = chains[static_cast<std::size_t>(key)];
    (k.last == kNone ? k.first : partners[k.last].next) = p;
    k.last = p;
  };
  long waiting = -1;
  if (!floor_pass::ForEachLine(argv[2], [&](std::string_view line) {
        const long taken_by = waiting;
        if (taken_by >= 0) add(taken_by, line);
        const long key = lengths[line.size()] ? keys.Find(line) : -1;
        waiting = key != taken_by ? key : -1;
        return true;
      }))
    return 1;
  if (waiting >= 0) add(waiting, {});
  floor_pass::BlockOutput output(argv[3]);
  for (std::size_t i = 0; i < names.size(); ++i) {
    output.Line(names[i]);
    for (std::uint32_t p = chains[key_of[i]].first; p != kNone; p = partners[p].next)
      output.Line({partners[p].text, partners[p].length});
  }
  return output.Finish() ? 0 : 1;
}
