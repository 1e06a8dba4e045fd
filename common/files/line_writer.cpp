#include "files/line_writer.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/system_calls.hpp"
#include "run/stop.hpp"
#include "run/stoppable_wait.hpp"
#include "run/stops_held.hpp"

namespace files {

void LineWriter::Start(const Target& target, Pace pace) {
  target_ = target;
  pace_ = pace;
  written_end_ = whole_lines_end_ = target.at;
  in_flight_ = 0;
  const std::size_t capacity = pace == Pace::kEachLine ? kLineBuffer : kBlockBuffer;
  if (capacity_ != capacity) {
    // Not cleared: only the pages that bytes are put in are ever touched.
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity);
    capacity_ = capacity;
  }
  begin_ = end_ = 0;
}

void LineWriter::Stop() noexcept {
  target_.fd = -1;
  begin_ = end_ = 0;
}

host::WriteOutcome LineWriter::Put(std::string_view text) {
  while (!text.empty()) {
    if (end_ == capacity_) {
      run::CheckCtrlBreak();
      if (const host::WriteOutcome outcome = HandOver(); !outcome.complete) return outcome;
    }
    const std::size_t take = std::min(text.size(), capacity_ - end_);
    std::memcpy(buffer_.get() + end_, text.data(), take);
    end_ += take;
    text.remove_prefix(take);
  }
  return {};
}

host::WriteOutcome LineWriter::HandOver() noexcept {
  const std::string_view bytes(buffer_.get(), end_);
  host::WriteOutcome outcome;
  if (target_.regular) {
    // A regular file takes its write at once: the stops wait for it and its count, so that
    // none of what it took is written twice. Emptied also after a failure: the stop hooks
    // must not try it again.
    const run::StopsHeld held;
    outcome = host::WriteAll(target_.fd, bytes);
    end_ = 0;
    Account(bytes, outcome);
    return outcome;
  }
  // A pipe or FIFO whose reader does not read makes the write wait: Ctrl-C ends that wait.
  // What it took is counted off as it goes (begin_), so a stop writes only the rest; a stop
  // that comes before a write's count is kept cannot know what it took, and writes none of
  // the rest.
  while (begin_ < end_) {
    in_flight_ = 1;
    const ssize_t put = run::WaitUnlessStopped(
        [&] { return host::Write(target_.fd, buffer_.get() + begin_, end_ - begin_); });
    if (put > 0) begin_ += static_cast<std::size_t>(put);
    in_flight_ = 0;
    if (put > 0) continue;
    outcome.error = put < 0 ? errno : 0;
    outcome.complete = false;
    break;
  }
  outcome.written = begin_;
  begin_ = end_ = 0;  // also after a failure: the stop hooks must not try it again
  return outcome;
}

void LineWriter::Account(std::string_view bytes, const host::WriteOutcome& outcome) noexcept {
  if (!target_.cut_back) return;
  const std::string_view went = bytes.substr(0, outcome.written);
  if (const void* lf = ::memrchr(went.data(), '\n', went.size()))
    whole_lines_end_ = written_end_ + (static_cast<const char*>(lf) - went.data()) + 1;
  written_end_ += static_cast<off_t>(outcome.written);
  if (outcome.complete || written_end_ == whole_lines_end_) return;
  if (host::Ftruncate(target_.fd, whole_lines_end_) == 0 &&
      host::Lseek(target_.fd, whole_lines_end_, SEEK_SET) == whole_lines_end_)
    written_end_ = whole_lines_end_;
}

void LineWriter::HandOverForStop() noexcept {
  if (target_.fd < 0 || in_flight_) return;
  // A stop never waits for a reader that does not read.
  const std::string_view bytes(buffer_.get() + begin_, end_ - begin_);
  begin_ = end_ = 0;
  Account(bytes, host::WriteWithoutWaiting(target_.fd, bytes));
  if (target_.sync_at_stop) host::Fsync(target_.fd);
}

bool LineWriter::WriteForStop(std::string_view text) noexcept {
  if (target_.fd < 0) return false;
  const host::WriteOutcome outcome = host::WriteAll(target_.fd, text);
  Account(text, outcome);
  return outcome.complete;
}

}  // namespace files
