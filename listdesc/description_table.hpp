// The entries one pass over a listing gathers for a directory group: for every file name, in
// the order of "files.lst", the first entry whose line begins with the name (letter case
// ignored) and the lines after it that begin with a blank. Names equal with letters folded
// share one entry. Each line of the listing is offered to every name still looked for, so
// that an entry found for one name (or the line after it) can be another name's as well.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/case_fold.hpp"
#include "base/folded_index.hpp"
#include "base/text_store.hpp"
#include "lookup.hpp"

namespace listdesc {

class DescriptionTable {
 public:
  explicit DescriptionTable(const std::vector<FileName>& names);

  std::size_t name_count() const { return key_of_name_.size(); }
  // Nothing more can change name i's entry: it is complete, or the listing has ended.
  bool Settled(std::size_t i) const { return entries_[key_of_name_[i]].state == kSettled; }
  bool AllSettled() const { return unsettled_ == 0; }

  // The next line of the listing: true when it settled an entry. Most lines neither go on
  // with an entry nor begin with a name's first letter: those cost no call.
  bool TakeLine(std::string_view line) {
    if (open_.empty() && !lengths_[0] &&
        (line.empty() || !first_bytes_[static_cast<unsigned char>(base::FoldCase(line.front()))]))
      return false;
    return TakeAnyLine(line);
  }
  // The listing has ended: an entry under way is complete, one not found adds nothing.
  void EndOfListing();

  template <typename Write>
  void ForEachLine(std::size_t i, Write write_line) const {
    for (std::string_view line : entries_[key_of_name_[i]].lines) write_line(line);
  }

 private:
  enum State : std::uint8_t { kWanted, kOpen, kSettled };
  struct Entry {
    State state = kWanted;
    std::vector<std::string_view> lines;  // in text_
  };
  bool TakeAnyLine(std::string_view line);
  void Settle(std::size_t key);

  base::FoldedIndex index_;  // the names, upper-cased
  base::TextStore text_;     // the entries' lines, each kept once however many names share it
  std::vector<std::size_t> key_of_name_;
  std::vector<Entry> entries_;
  std::vector<std::size_t> open_;  // the entries whose continuation lines are being taken
  std::size_t wanted_ = 0;         // entries not found yet
  std::size_t unsettled_ = 0;
  // Which lengths the names have, and the first letters (folded) of those not empty: most
  // lines of a listing begin with no name's letter, continuation lines with a blank.
  std::bitset<board::customer_list::kReadNameColumns + 1> lengths_;
  std::bitset<256> first_bytes_;
};

}  // namespace listdesc
