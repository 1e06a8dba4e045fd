/*
 * Keeps an open-addressed hash table over texts stored folded, end to end, in one string. Insert
 * and Find both fold and hash the text, then let SlotOf probe for an equal entry or the free slot
 * where it belongs. Entry numbers stay fixed, since growing moves only slots.
 */
#include "base/folded_index.hpp"

#include <algorithm>
#include <cstring>

#include "base/case_fold.hpp"

namespace base {

std::uint32_t FoldedIndex::FoldAndHash(std::string_view text, char* out) {
  const std::size_t kept = std::min(text.size(), kFoldedRoom);
  // The length seeds the hash, so texts alike in their first 256 bytes but of different lengths
  // still hash apart.
  std::uint32_t hash = 2166136261u ^ static_cast<std::uint32_t>(text.size());
  for (std::size_t i = 0; i < kept; ++i) {
    const char c = FoldCase(text[i]);
    out[i] = c;
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return hash ^ (hash >> 15);
}

std::size_t FoldedIndex::SlotOf(std::string_view text, const char* folded,
                                std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const std::size_t kept = std::min(text.size(), kFoldedRoom);
  // The walk ends because at least half the slots are free; slots_ must not be empty here.
  for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
    const Slot& slot = slots_[s];
    if (slot.number == 0) return s;
    if (slot.hash != hash) continue;
    const Entry& e = entries_[slot.number - 1];
    const char* held = folded_.data() + e.at;
    if (e.length == text.size() && std::memcmp(held, folded, kept) == 0 &&
        StartsWithFolded(text.data() + kept, {held + kept, e.length - kept}))
      return s;
  }
}

void FoldedIndex::Grow() {
  std::vector<Slot> old(slots_.empty() ? 64 : 2 * slots_.size());
  slots_.swap(old);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.number == 0) continue;
    // The kept hash gives the new place without reading the text again.
    std::size_t s = slot.hash & mask;
    while (slots_[s].number != 0) s = (s + 1) & mask;
    slots_[s] = slot;
  }
}

std::size_t FoldedIndex::Insert(std::string_view text) {
  // Grown before the search, since growing moves slots: 64 slots take 32 entries, and the 33rd (66
  // > 64) doubles them.
  if (2 * (entries_.size() + 1) > slots_.size()) Grow();
  char folded[kFoldedRoom];
  const std::uint32_t hash = FoldAndHash(text, folded);
  const std::size_t s = SlotOf(text, folded, hash);
  if (slots_[s].number != 0) return slots_[s].number - 1;
  const std::size_t at = folded_.size();
  const std::size_t kept = std::min(text.size(), kFoldedRoom);
  folded_.append(folded, kept);
  for (char c : text.substr(kept)) folded_.push_back(FoldCase(c));
  entries_.push_back({at, text.size()});
  slots_[s] = {hash, static_cast<std::uint32_t>(entries_.size())};
  return entries_.size() - 1;
}

std::size_t FoldedIndex::Find(std::string_view text) const {
  // Before the first Insert there are no slots for SlotOf to probe.
  if (entries_.empty()) return kNotFound;
  char folded[kFoldedRoom];
  const std::uint32_t hash = FoldAndHash(text, folded);
  const std::uint32_t number = slots_[SlotOf(text, folded, hash)].number;
  return number == 0 ? kNotFound : number - 1;
}

}  // namespace base
