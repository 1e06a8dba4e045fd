// Putting what a file or a directory holds on the disk, for a file that must still be there
// after a power loss: its bytes, and the directory's entry that names it.
#pragma once

#include <string>

namespace files {

// fsync(2) of `fd`: true when it is on the disk. A file system that cannot sync (EINVAL) has
// nothing of it waiting to be written: true too. Otherwise false, errno set.
bool SyncedToDisk(int fd);

// The same for the directory `path` is in (directory_of.hpp): opened, synced and closed.
// False, errno set, where it cannot be opened or synced.
bool DirectorySynced(const std::string& path);

}  // namespace files
