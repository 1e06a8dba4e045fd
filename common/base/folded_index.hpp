// A set of texts compared with the ASCII letters folded, as DOS compares names, each numbered
// in the order it was first added: a file read once is looked up line by line against it
// (pairpick's names, listdesc's file names), so one look-up costs a hash of the line, never a
// walk over every name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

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
    std::uint64_t hash;
  };
  static std::uint64_t Hash(std::string_view text);
  std::size_t Slot(std::string_view text, std::uint64_t hash) const;
  void Grow();

  std::string folded_;          // every entry's text upper-cased, one after another
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // entry number + 1, 0 for a free slot; a power of two
};

}  // namespace dos
