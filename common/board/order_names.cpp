#include "board/order_names.hpp"

namespace board {

bool IsPlainName(std::string_view name) {
  if (name == "." || name == "..") return false;
  // ':' can only be a drive in a DOS name; '\' and '/' both separate directories.
  return name.find_first_of(":\\/") == std::string_view::npos;
}

}  // namespace board
