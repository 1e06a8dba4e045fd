#include "folded_index.hpp"

#include "case_fold.hpp"

namespace dos {

std::uint64_t FoldedIndex::Hash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325u ^ text.size();
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(FoldCase(c))) * 0x100000001b3u;
  return hash ^ (hash >> 29);
}

// The slot that holds `text`, or the free slot where it would go.
std::size_t FoldedIndex::Slot(std::string_view text, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
    const std::uint32_t held = slots_[s];
    if (held == 0) return s;
    const Entry& e = entries_[held - 1];
    if (e.hash == hash && e.length == text.size() &&
        StartsWithFolded(text.data(), std::string_view(folded_).substr(e.at, e.length)))
      return s;
  }
}

void FoldedIndex::Grow() {
  std::vector<std::uint32_t> larger(slots_.empty() ? 64 : 2 * slots_.size(), 0);
  slots_.swap(larger);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t number = 0; number < entries_.size(); ++number) {
    std::size_t s = entries_[number].hash & mask;
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = static_cast<std::uint32_t>(number + 1);
  }
}

std::size_t FoldedIndex::Insert(std::string_view text) {
  if (2 * (entries_.size() + 1) > slots_.size()) Grow();  // at most half full
  const std::uint64_t hash = Hash(text);
  const std::size_t s = Slot(text, hash);
  if (slots_[s] != 0) return slots_[s] - 1;
  entries_.push_back({folded_.size(), text.size(), hash});
  for (char c : text) folded_.push_back(FoldCase(c));
  slots_[s] = static_cast<std::uint32_t>(entries_.size());
  return entries_.size() - 1;
}

std::size_t FoldedIndex::Find(std::string_view text) const {
  if (entries_.empty()) return kNotFound;
  const std::uint32_t held = slots_[Slot(text, Hash(text))];
  return held == 0 ? kNotFound : held - 1;
}

}  // namespace dos
