/*
 * Numbers names by folded text and threads each key's partners, as indexes, through one shared
 * vector.
 */
#include "partner_table.hpp"

namespace pairpick {

void PartnerTable::AddName(std::string_view name) {
  const std::size_t key = index_.Insert(name);
  if (key == keys_.size()) keys_.emplace_back();
  ++keys_[key].uses;
  lengths_.set(name.size());
  names_.push_back({text_.Keep(name), key});
}

std::string_view PartnerTable::Name(std::size_t i) const { return names_[i].text; }

// Partners added for keys 0, 1, 0 leave key 0 chained 0 to 2 and key 1 holding 1.
void PartnerTable::AddPartner(std::size_t key, std::string_view partner) {
  const std::size_t p = partners_.size();
  partners_.push_back({text_.Keep(partner), kNone});
  Key& k = keys_[key];
  (k.last == kNone ? k.first : partners_[k.last].next) = p;
  k.last = p;
}

}  // namespace pairpick
