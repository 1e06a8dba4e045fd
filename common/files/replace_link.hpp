// Opening a file that a program makes for itself under a fixed name ("usef.txt", "USE.TXT")
// without ever writing through a link planted under that name: a symbolic link there, or a
// hard link (a regular file that has other names too), is removed and a file of that name
// made in its place, so what the link leads to stays as it was.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include "host/system_calls.hpp"
#include "run/stoppable_wait.hpp"

namespace files {

// Closes `fd` for a failure, keeping its errno; -1.
inline int CloseForFailure(int fd) {
  const int error = errno;
  host::Close(fd);
  errno = error;
  return -1;
}

// open(2) with `flags` (O_CREAT among them) and `mode`, never through a link in the last
// component. A file there that has this one name is opened as open(2) would, O_TRUNC cutting
// it only once it is known to be that file; -1 with errno when it fails.
inline int OpenReplacingLink(const char* path, int flags, mode_t mode) {
  constexpr int kAttempts = 8;  // another program planting links as fast as they go
  for (int attempt = 0;; ++attempt) {
    const int fd = run::WaitUnlessStopped(
        [&] { return host::Open(path, (flags & ~O_TRUNC) | O_NOFOLLOW, mode); });
    if (fd < 0 && (errno != ELOOP || attempt + 1 == kAttempts)) return fd;
    if (fd >= 0) {
      struct stat st {};
      if (host::Fstat(fd, &st) != 0) return CloseForFailure(fd);
      // A device or a FIFO is opened as it is: only a regular file can be another's name.
      if (!S_ISREG(st.st_mode) || st.st_nlink <= 1) {
        if ((flags & O_TRUNC) && S_ISREG(st.st_mode) && host::Ftruncate(fd, 0) != 0)
          return CloseForFailure(fd);
        return fd;
      }
      host::Close(fd);
      if (attempt + 1 == kAttempts) {
        errno = EMLINK;
        return -1;
      }
    }
    if (host::Unlink(path) != 0 && errno != ENOENT) return -1;
  }
}

}  // namespace files
