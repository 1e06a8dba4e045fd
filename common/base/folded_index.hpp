// A set of texts compared with the ASCII letters folded, as DOS compares names, each numbered
// in the order it was first added: a file read once is looked up line by line against it
// (pairpick's names, listdesc's file names), so one look-up costs a hash of the line, never a
// walk over every name. Each byte of a looked-up text is folded once, into a buffer that the
// hash and the compare share; the table holds each entry's hash beside its number, so a probe
// that meets another text reads nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace base {

class FoldedIndex {
 public:
  static constexpr std::size_t kNotFound = std::numeric_limits<std::size_t>::max();

  // The number of `text` among the entries, letters folded: the one it shares with an equal
  // entry, or count() as a new one.
  std::size_t Insert(std::string_view text);
  // The number of the entry equal to `text` with letters folded, or kNotFound.
  std::size_t Find(std::string_view text) const;
  std::size_t count() const { return entries_.size(); }
  // Entry `number`, upper-cased.
  std::string_view Folded(std::size_t number) const {
    const Entry& e = entries_[number];
    return std::string_view(folded_).substr(e.at, e.length);
  }

 private:
  struct Entry {
    std::size_t at;  // in folded_
    std::size_t length;
  };
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t number = 0;  // entry number + 1, 0 for a free slot
  };
  // Folds `text` into `out` (room for kFoldedRoom bytes; a longer text is hashed over that
  // much of it) and returns its hash.
  static constexpr std::size_t kFoldedRoom = 256;
  static std::uint32_t FoldAndHash(std::string_view text, char* out);
  // The slot that holds `text` (`folded` its first kFoldedRoom bytes folded), or the free
  // slot where it would go.
  std::size_t SlotOf(std::string_view text, const char* folded, std::uint32_t hash) const;
  void Grow();

  std::string folded_;  // every entry's text upper-cased, one after another
  std::vector<Entry> entries_;
  std::vector<Slot> slots_;  // a power of two, at most half full
};

}  // namespace base
