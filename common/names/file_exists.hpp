// The file existence test every program makes before it opens a file it may not have.
#pragma once

#include <string_view>

namespace dos {

// True when the name is a regular file that can be opened for reading; the empty name (the
// standard input) is always there. Directories and missing files are false. Never stops.
bool FileExists(std::string_view dos_name);

}  // namespace dos
