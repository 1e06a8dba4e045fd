// A table of fixed capacity whose entries are counted from 1, as the programs' tables are.
//
// Entries are added at the end and never removed; an add past the capacity stores nothing
// and says so, and a look-up outside 1 to count gives an empty entry instead of reading past
// the table. Nothing is allocated: the entries live inside the table.
#pragma once

#include <array>
#include <cstddef>

namespace base {

template <typename T, std::size_t Capacity>
class CountedTable {
 public:
  static constexpr std::size_t capacity = Capacity;

  std::size_t count() const { return count_; }
  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == Capacity; }
  void Clear() { count_ = 0; }

  // Stores `value` as entry count + 1; false, with nothing stored, when the table is full.
  bool Add(const T& value) {
    if (full()) return false;
    entries_[count_++] = value;
    return true;
  }

  // Entry i (1 to count); an empty entry for any other i.
  const T& At(std::size_t i) const { return Holds(i) ? entries_[i - 1] : kEmpty; }
  // Entry i to change in place (1 to count); nullptr for any other i.
  T* Slot(std::size_t i) { return Holds(i) ? &entries_[i - 1] : nullptr; }

  bool Holds(std::size_t i) const { return i >= 1 && i <= count_; }

 private:
  static inline const T kEmpty{};
  std::array<T, Capacity> entries_{};
  std::size_t count_ = 0;
};

}  // namespace base
