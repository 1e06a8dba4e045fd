// Upper-casing a name or a line the way the programs compare them.
#pragma once

#include <string_view>

#include "base/short_string.hpp"

namespace base {

// The 26 letters a to z become capitals; everything else stays, the length too.
String255 UpStr(std::string_view text);

}  // namespace base
