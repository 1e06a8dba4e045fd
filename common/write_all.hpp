// Writing all of a run of bytes to a descriptor: a write cut short, or interrupted by a signal,
// is followed by another for the rest. Only write(2) is used, so the stop hooks and signal
// handlers may call it too.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace dos {

struct WriteOutcome {
  std::size_t written = 0;
  int error = 0;  // errno of the write that failed; 0 when one took nothing, or all went
  bool complete = true;
};

inline WriteOutcome WriteAll(int fd, std::string_view bytes) noexcept {
  WriteOutcome outcome;
  while (outcome.written < bytes.size()) {
    const ssize_t put =
        ::write(fd, bytes.data() + outcome.written, bytes.size() - outcome.written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      outcome.error = put < 0 ? errno : 0;
      outcome.complete = false;
      break;
    }
    outcome.written += static_cast<std::size_t>(put);
  }
  return outcome;
}

}  // namespace dos
