/*
 * Folds a copy byte by byte, after cutting the text at 255 characters.
 */
#include "base/upper_case.hpp"

#include "base/case_fold.hpp"

namespace base {

String255 UpStr(std::string_view text) {
  String255 result(text);
  for (std::size_t i = 0; i < result.size(); ++i) result[i] = FoldCase(result[i]);
  return result;
}

}  // namespace base
