// Opening a file that a program makes for itself under a fixed name ("usef.txt", "USE.TXT")
// without ever writing through a symbolic link planted under that name: the link is removed
// and a file of that name made in its place, so what the link leads to stays as it was.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include "stoppable_wait.hpp"
#include "system_calls.hpp"

namespace dos {

// open(2) with `flags` (O_CREAT among them) and `mode`, never through a link in the last
// component. A regular file there is opened as open(2) would; -1 with errno when it fails.
inline int OpenReplacingLink(const char* path, int flags, mode_t mode) {
  constexpr int kAttempts = 8;  // another program planting links as fast as they go
  for (int attempt = 0;; ++attempt) {
    const int fd = WaitUnlessStopped([&] { return host::Open(path, flags | O_NOFOLLOW, mode); });
    if (fd >= 0 || errno != ELOOP || attempt + 1 == kAttempts) return fd;
    if (host::Unlink(path) != 0 && errno != ENOENT) return -1;
  }
}

}  // namespace dos
