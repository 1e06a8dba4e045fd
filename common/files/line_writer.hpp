// Text written to a descriptor through a buffer: handed to the system at each line end or in
// large blocks, and at every stop. Bytes once handed over are never written again, whenever a
// stop comes. A file written line by line in place keeps no half line after a write that
// failed: it is cut back to its last whole line.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "host/write_all.hpp"

namespace files {

class LineWriter {
 public:
  // How the bytes go out.
  enum class Pace {
    kEachLine,  // each line at its end
    kInBlocks,  // whenever the buffer fills: one write per block rather than per line
  };
  struct Target {
    int fd = -1;
    bool regular = false;       // a regular file, which takes each write at once
    bool cut_back = false;      // written line by line in place: no half line after a failure
    bool sync_at_stop = false;  // the stops fsync what they write
    off_t at = 0;               // where the writing starts in the file
  };

  void Start(const Target& target, Pace pace);
  // Nothing more is written; what is buffered is dropped.
  void Stop() noexcept;

  // Adds `text`, handing the buffer over whenever it fills (after a look for a Ctrl-C).
  // Incomplete when a hand-over failed.
  host::WriteOutcome Put(std::string_view text);
  // Adds `text` and its CR LF (the caller hands the line over when the pace is each line).
  host::WriteOutcome PutLine(std::string_view text) {
    if (capacity_ - end_ >= text.size() + 2) {
      // The usual case: the line and its end fit what the buffer has left.
      char* const at = buffer_.get() + end_;
      if (!text.empty()) std::memcpy(at, text.data(), text.size());
      at[text.size()] = '\r';
      at[text.size() + 1] = '\n';
      end_ += text.size() + 2;
    } else if (host::WriteOutcome outcome = Put(text); !outcome.complete) {
      return outcome;
    } else {
      return Put("\r\n");
    }
    return {};
  }
  bool each_line() const { return pace_ == Pace::kEachLine; }

  // Writes out the buffer and empties it, so that no stop can write any of it again.
  host::WriteOutcome HandOver() noexcept;
  // Where the last whole line that reached the file ends, for a file written line by line in
  // place (0 for any other).
  off_t WholeLinesEnd() const noexcept { return whole_lines_end_; }
  // For the stop hooks (async-signal-safe): what is buffered, with plain write(2) and no
  // waiting for a reader that does not read.
  void HandOverForStop() noexcept;
  // For a stop hook, after HandOverForStop: `text`, with plain write(2). False when it did
  // not reach the file whole.
  bool WriteForStop(std::string_view text) noexcept;

 private:
  static constexpr std::size_t kLineBuffer = 4 * 1024;
  // Few large writes, each under one hold of the stop signals.
  static constexpr std::size_t kBlockBuffer = 256 * 1024;

  // Notes what reached the file; after a failed write, cuts it back to its last whole line.
  void Account(std::string_view bytes, const host::WriteOutcome& outcome) noexcept;

  Target target_;
  Pace pace_ = Pace::kEachLine;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;      // the first byte not yet written
  std::size_t end_ = 0;        // the bytes in the buffer
  off_t written_end_ = 0;      // where the next write lands in the file
  off_t whole_lines_end_ = 0;  // just after the last line end that reached the file
  // A write to a pipe or terminal is under way: a stop meanwhile cannot know what it took,
  // and writes none of it again.
  volatile std::sig_atomic_t in_flight_ = 0;
};

}  // namespace files
