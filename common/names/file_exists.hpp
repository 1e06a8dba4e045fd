// The file existence test every program makes before it opens a file it may not have.
#pragma once

#include <string_view>

namespace names {

// True when the name is a regular file that can be opened for reading; the empty name (the
// standard input) is always there. Directories, missing files and files the user may not read
// are false. A look that fails for another reason (an I/O error) is the run-time error stop:
// it says nothing of whether the file is there.
struct Names;
bool FileExists(Names& names, std::string_view dos_name);

}  // namespace names
