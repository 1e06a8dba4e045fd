/*
 * Syncs an open descriptor, or opens the directory a path is in and syncs that the same way.
 */
#include "files/directory_sync.hpp"

#include <fcntl.h>

#include <cerrno>

#include "host/system_calls.hpp"
#include "names/directory_of.hpp"

namespace files {

bool SyncedToDisk(int fd) { return host::Fsync(fd) == 0 || errno == EINVAL; }

bool DirectorySynced(const std::string& path) {
  const int fd = host::Open(names::DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = SyncedToDisk(fd);
  // Close may change errno, and the caller needs the sync's.
  const int error = errno;
  host::Close(fd);
  errno = error;
  return synced;
}

}  // namespace files
