// Writing a copy under a temporary name beside its destination and renaming it into place.
#pragma once

#include <sys/stat.h>

#include <string>

#include "outcome.hpp"

namespace command {

// Copies the open file `source_fd` (described by `source`) to the host path `target`, whose
// directory must exist. The new file gets `mode` and the source's times. Whatever fails, no
// file is left at `target` that was not there, and an old one there keeps its content.
// Ctrl-Break during the copy removes the temporary file and stops the program.
Outcome TransferFile(int source_fd, const struct stat& source, const std::string& target,
                     mode_t mode);

}  // namespace command
