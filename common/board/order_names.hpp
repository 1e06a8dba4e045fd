// What a name given in an order may be.
#pragma once

#include <string_view>

namespace board {

// True for a name that stands for one file in the directory it is joined to. A drive, a
// directory separator, "." or ".." would reach files outside the board's directories, so an
// order name that is not plain is never looked up: it counts as not found.
bool IsPlainName(std::string_view name);

}  // namespace board
