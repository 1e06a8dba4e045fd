// Writing a copy under a temporary name beside its destination and renaming it into place.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>

#include "outcome.hpp"

namespace command {

// Where a copy goes: the host path of a file in an existing directory, and the modes it gets;
// or why it cannot go there.
struct Placement {
  Outcome problem = Outcome::kCopied;  // kCopied: none
  std::string path;
  mode_t mode = 0;
};

// Copies the open file `source_fd` (described by `source`) to `first.path` and gives it
// `first.mode` and the source's times. Once the bytes are there, the place is asked `again`
// with the destination directory held (naming_lock.hpp), since another copy may have named a
// file meanwhile, in another letter case: the copy takes the name (and modes) that answer
// gives, or is abandoned for its problem. Whatever fails before the copy has its name, no file
// is left there that was not there, and an old one keeps its content. A copy whose directory
// cannot be synced once it has its name did not arrive: a new file is taken away again, one
// that replaced an old file stays (taking it away would leave neither) and is told as a copy
// that may not have reached the disk. Ctrl-Break during the copy removes the temporary file
// and stops the program.
Outcome TransferFile(int source_fd, const struct stat& source, const Placement& first,
                     const std::function<Placement()>& again);

// The same, for a place that nothing else names meanwhile.
Outcome TransferFile(int source_fd, const struct stat& source, const std::string& target,
                     mode_t mode);

}  // namespace command
