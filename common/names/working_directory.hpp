// Whether a host path is this program's working directory, however it is spelled: ".",
// "../work", its absolute path, a link or a drive mapped to it all name the same directory.
#pragma once

#include <string_view>

namespace names {

// True when `host_path` names the directory this program runs in (same device and inode).
bool IsWorkingDirectory(std::string_view host_path);

}  // namespace names
