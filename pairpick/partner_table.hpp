// What one pass over the lookup file gathers: the names in the order of the names file, each
// with the number its letters-folded text has among them, and for every such text the
// partners found for it, in the order of the lookup file. The names and the partners are held
// (the output needs them in name order); the lookup file itself never is.
#pragma once

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/folded_index.hpp"
#include "base/short_string.hpp"
#include "base/text_store.hpp"

namespace pairpick {

class PartnerTable {
 public:
  static constexpr std::size_t kNone = base::FoldedIndex::kNotFound;

  void AddName(std::string_view name);
  std::size_t name_count() const { return names_.size(); }
  std::string_view Name(std::size_t i) const;
  // The number of name i's folded text.
  std::size_t KeyOf(std::size_t i) const { return names_[i].key; }
  // How many names share key's folded text.
  std::size_t Uses(std::size_t key) const { return keys_[key].uses; }

  // The key of the names equal to `line` with letters folded, or kNone.
  std::size_t Find(std::string_view line) const {
    return line.size() < lengths_.size() && lengths_[line.size()] ? index_.Find(line) : kNone;
  }

  void AddPartner(std::size_t key, std::string_view partner);
  // Calls `write_partner` with each partner of `key`, in the order they were added.
  template <typename Write>
  void ForEachPartner(std::size_t key, Write write_partner) const {
    for (std::size_t p = keys_[key].first; p != kNone; p = partners_[p].next)
      write_partner(partners_[p].text);
  }

 private:
  struct NameAt {
    std::string_view text;  // in text_
    std::size_t key;
  };
  struct Key {
    std::size_t uses = 0;
    std::size_t first = kNone;  // partners_, chained through next
    std::size_t last = kNone;
  };
  struct Partner {
    std::string_view text;  // in text_
    std::size_t next;
  };

  base::FoldedIndex index_;
  std::bitset<base::kMaxStringLength + 1> lengths_;  // the lengths the names have
  base::TextStore text_;                             // the names' and the partners' bytes as read
  std::vector<NameAt> names_;
  std::vector<Key> keys_;
  std::vector<Partner> partners_;
};

}  // namespace pairpick
