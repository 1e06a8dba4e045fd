// Comparing text with the ASCII letters folded, as DOS compares names.
#pragma once

#include <cstddef>
#include <string_view>

#include "dos_names.hpp"

namespace dos {

// The bytes at p begin with `upper` (which holds no lower-case letter), letters a to z folded.
inline bool StartsWithUpper(const char* p, std::string_view upper) {
  for (std::size_t i = 0; i < upper.size(); ++i)
    if (FoldCase(p[i]) != upper[i]) return false;
  return true;
}

// `text` equals `upper` (which holds no lower-case letter), letters a to z folded.
inline bool EqualsUpper(std::string_view text, std::string_view upper) {
  return text.size() == upper.size() && StartsWithUpper(text.data(), upper);
}

}  // namespace dos
