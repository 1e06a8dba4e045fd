// Writing all of a run of bytes to a descriptor: a write cut short, or interrupted by a signal,
// is followed by another for the rest. Only write(2) is used, so the stop hooks and signal
// handlers may call it too.
#pragma once

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string_view>

#include "host/system_calls.hpp"

namespace host {

struct WriteOutcome {
  std::size_t written = 0;
  int error = 0;  // errno of the write that failed; 0 when one took nothing, or all went
  bool complete = true;
};

// Counts what one write(2) took into `outcome`. False when the writing ends there: the write
// failed, or took nothing. One cut short by a signal is simply made again.
inline bool CountWrite(WriteOutcome& outcome, ssize_t put) noexcept {
  if (put > 0) {
    outcome.written += static_cast<std::size_t>(put);
    return true;
  }
  if (put < 0 && errno == EINTR) return true;
  outcome.error = put < 0 ? errno : 0;
  outcome.complete = false;
  return false;
}

inline WriteOutcome WriteAll(int fd, std::string_view bytes) noexcept {
  WriteOutcome outcome;
  while (outcome.written < bytes.size() &&
         CountWrite(outcome, host::Write(fd, bytes.data() + outcome.written,
                                         bytes.size() - outcome.written))) {}
  return outcome;
}

// As much of `bytes` as the descriptor takes without making the caller wait: a pipe whose
// reader has stopped reading gets what fits, and the rest is dropped. For the stops, which
// must end. A regular file takes it all.
inline WriteOutcome WriteWithoutWaiting(int fd, std::string_view bytes) noexcept {
  WriteOutcome outcome;
  while (outcome.written < bytes.size()) {
    pollfd ready{fd, POLLOUT, 0};
    if (host::Poll(&ready, 1, 0) != 1 || !(ready.revents & POLLOUT)) {
      outcome.complete = false;
      break;
    }
    // No more than PIPE_BUF at a time: a pipe that says it is writable takes that much at once.
    const std::size_t chunk = std::min<std::size_t>(bytes.size() - outcome.written, PIPE_BUF);
    if (!CountWrite(outcome, host::Write(fd, bytes.data() + outcome.written, chunk))) break;
  }
  return outcome;
}

}  // namespace host
