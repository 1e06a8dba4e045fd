// TextFile::SkipToFoldedPrefix: the search for a line by the start of its text.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "line_scan.hpp"
#include "prefix_scan.hpp"
#include "stop.hpp"
#include "text_file.hpp"

namespace dos {

bool TextFile::FillKeeping(std::size_t keep_from, std::size_t& shifted, const Where& where) {
  shifted = 0;
  if (at_end_) return false;  // a mapped file is all there: nothing to move or read
  const std::size_t kept = end_ - keep_from;
  std::memmove(buffer_.get(), data_ + keep_from, kept);
  data_ = buffer_.get();
  shifted = keep_from;
  begin_ = 0;
  end_ = kept;
  // Reads that end on a page boundary of the file keep the kernel's copy at full speed.
  std::size_t room = buffer_size_ - kept;
  const off_t offset = ::lseek(fd_, 0, SEEK_CUR);
  if (offset >= 0 && room > 8192) room -= static_cast<std::size_t>(offset + static_cast<off_t>(room)) & 4095u;
  ssize_t got;
  for (;;) {
    got = ::read(fd_, buffer_.get() + kept, room);
    if (got >= 0 || errno != EINTR) break;
    CheckCtrlBreak();
  }
  if (got < 0) FailErrno(errno, "read", false, where);
  if (got == 0) {
    at_end_ = true;
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  return true;
}

bool TextFile::SkipToFoldedPrefix(std::string_view upper_prefix, Where where) {
  RequireInput(where);
  CheckCtrlBreak();
  SettlePendingLf(where);
  if (begin_ == end_ && !Fill(where)) return false;
  if (data_[begin_] == kCtrlZ) return false;
  const std::size_t length = upper_prefix.size();
  if (length == 0) return true;
  bool can_match = length <= kMaxStringLength;
  for (char c : upper_prefix) can_match = can_match && !IsLineBreak(c);
  if (!can_match) {  // no line holds a line break
    while (!Eof(where)) SkipLine(where);
    return false;
  }

  // The line at begin_ has no line break before it to be found by: it is compared on its own.
  std::size_t start = begin_;
  bool start_done = false;
  std::size_t next = begin_ + 1;  // the first place the filter has not looked at
  for (;;) {
    const char* const buffer = data_;
    if (!start_done) {
      if (end_ - start >= length) {
        if (line_search::FoldedEquals(buffer + start, upper_prefix)) {
          begin_ = start;
          return true;
        }
        start_done = true;
      } else {
        std::size_t shifted = 0;
        const bool more = FillKeeping(start, shifted, where);
        next -= shifted;
        start -= shifted;
        if (more) continue;
        start_done = true;  // too short to match, and nothing follows it
      }
    }
    const std::size_t hi = end_ >= length ? end_ - length + 1 : 0;
    if (next < hi) {
      const std::size_t found = FindFoldedPrefixOrCtrlZ(buffer, next, hi, upper_prefix);
      if (found < hi) {
        begin_ = found;
        return buffer[found] != kCtrlZ;
      }
      next = hi;
    }
    // The places from `next` on have too few bytes after them in the buffer: keep them, and
    // the byte before the first, and read on.
    std::size_t shifted = 0;
    const bool more = FillKeeping(next - 1, shifted, where);
    next -= shifted;
    if (!more) {
      // None of them starts a line long enough; the file ends at its end or a Ctrl-Z.
      const char* const kept = data_;
      const void* z = next < end_ ? std::memchr(kept + next, kCtrlZ, end_ - next) : nullptr;
      begin_ = z != nullptr ? static_cast<std::size_t>(static_cast<const char*>(z) - kept) : end_;
      return false;
    }
  }
}

}  // namespace dos
