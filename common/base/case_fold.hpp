// Comparing text with the ASCII letters folded, as DOS compares names: the one compare that
// names, order lines, lookup lines and listing entries all go through.
#pragma once

#include <cstddef>
#include <string_view>

namespace base {

// a to z become A to Z; every other byte stays.
constexpr char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The `count` bytes at a and at b are the same with the letters folded.
inline bool SameFolded(const char* a, const char* b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

inline bool EqualFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && SameFolded(a.data(), b.data(), a.size());
}

// The bytes at `text` begin with `prefix`, letters folded (all of the prefix must be there).
inline bool StartsWithFolded(const char* text, std::string_view prefix) {
  return SameFolded(text, prefix.data(), prefix.size());
}

}  // namespace base
