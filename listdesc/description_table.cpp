/*
 * Takes each distinct name from wanted through open to settled as listing lines arrive. A line
 * first extends or closes the open entries, and only then may open new ones, so the line that ends
 * one entry can begin another. EndOfListing settles whatever is left.
 */
#include "description_table.hpp"

#include <algorithm>

#include "base/case_fold.hpp"

namespace listdesc {
namespace {

bool Continues(std::string_view line) { return !line.empty() && line.front() == ' '; }

}  // namespace

DescriptionTable::DescriptionTable(const std::vector<FileName>& names) {
  for (const FileName& name : names) {
    const std::size_t key = index_.Insert(name.view());
    if (key == entries_.size()) {
      entries_.emplace_back();
      lengths_.set(name.size());
      if (!name.empty())
        first_bytes_.set(static_cast<unsigned char>(base::FoldCase(name.view().front())));
    }
    key_of_name_.push_back(key);
  }
  wanted_ = unsettled_ = entries_.size();
}

void DescriptionTable::Settle(std::size_t key) {
  entries_[key].state = kSettled;
  --unsettled_;
}

bool DescriptionTable::TakeAnyLine(std::string_view line) {
  bool settled = false;
  if (!open_.empty()) {
    if (Continues(line)) {
      const std::string_view kept = text_.Keep(line);
      for (std::size_t key : open_) entries_[key].lines.push_back(kept);
    } else {
      for (std::size_t key : open_) Settle(key);
      open_.clear();
      settled = true;
    }
  }
  if (wanted_ == 0) return settled;
  // An empty name has no first letter, so length 0 is still tried when the letter does not fit.
  const bool letter_fits =
      !line.empty() && first_bytes_[static_cast<unsigned char>(base::FoldCase(line.front()))];
  const std::size_t longest = std::min(line.size(), lengths_.size() - 1);
  // With names of lengths 3 and 7, the line "ABC.TXT 12" is looked up as "ABC.TXT", then "ABC",
  // and may open both. The break at 0 comes before the unsigned length could wrap.
  for (std::size_t length = letter_fits ? longest : 0;; --length) {
    if (lengths_[length]) {
      const std::size_t key = index_.Find(line.substr(0, length));
      if (key != base::FoldedIndex::kNotFound && entries_[key].state == kWanted) {
        entries_[key].state = kOpen;
        entries_[key].lines.push_back(text_.Keep(line));
        open_.push_back(key);
        --wanted_;
      }
    }
    if (length == 0) break;
  }
  return settled;
}

void DescriptionTable::EndOfListing() {
  for (std::size_t key = 0; key < entries_.size(); ++key)
    if (entries_[key].state != kSettled) Settle(key);
  open_.clear();
  wanted_ = 0;
}

}  // namespace listdesc
