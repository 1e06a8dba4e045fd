/*
 * Fills a buffer by repeated pread calls and words a failure from errno, so the message must be
 * made before another call changes it.
 */
#include "volume/image_reads.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/system_calls.hpp"

namespace volume {

bool ReadWhole(int fd, std::uint64_t offset, std::span<unsigned char> into) {
  std::size_t done = 0;
  while (done < into.size()) {
    // The seam makes a read again after a signal.
    const ssize_t got =
        host::Pread(fd, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
    if (got <= 0) {
      // A pread that returns 0 sets no errno, so EIO is put there for the caller's message.
      if (got == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::string UnreadableAt(std::uint64_t offset, std::string_view what) {
  return std::string(what) + " cannot be read at byte " + std::to_string(offset) + ": " +
         std::strerror(errno);
}

}  // namespace volume
