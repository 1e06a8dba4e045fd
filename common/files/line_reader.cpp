#include "line_reader.hpp"

#include <algorithm>
#include <cstring>

#include "stop.hpp"

namespace dos {

void LineReader::Start(ByteSource& source) {
  // Not cleared: only the pages that bytes are put in are ever touched.
  if (buffer_ == nullptr) buffer_ = std::make_unique_for_overwrite<char[]>(kBuffer);
  source_ = &source;
  begin_ = end_ = 0;
  at_end_ = false;
  ends_.Forget();
}

void LineReader::DropFrom(std::size_t held) {
  end_ = std::min(end_, held);
  begin_ = std::min(begin_, end_);
}

bool LineReader::Fill(const SourcePlace& where) {
  if (at_end_ || source_ == nullptr) return false;
  // A program reading a long file stops at a Ctrl-C between its reads.
  CheckCtrlBreak();
  begin_ = 0;
  end_ = source_->Read(buffer_.get(), kBuffer, where);
  if (end_ == 0) at_end_ = true;
  return end_ > 0;
}

void LineReader::SettleLineEnd(const SourcePlace& where) {
  if (!ends_.after_cr()) return;
  if (begin_ == end_ && !Fill(where)) {
    ends_.Forget();
    return;
  }
  begin_ += ends_.Settle(Unread());
}

int LineReader::PeekByte(const SourcePlace& where) {
  SettleLineEnd(where);
  if (begin_ == end_ && !Fill(where)) return -1;
  return static_cast<unsigned char>(buffer_[begin_]);
}

std::string_view LineReader::ReadLine(const SourcePlace& where) {
  SettleLineEnd(where);
  if (begin_ == end_ && !Fill(where)) return {};
  const char* const start = buffer_.get() + begin_;
  const char* const stop = FindLineBreak(start, buffer_.get() + end_);
  const auto length = static_cast<std::size_t>(stop - start);
  if (stop < buffer_.get() + end_) {  // the whole line is in the buffer
    begin_ = ends_.EndLine(Buffered(), static_cast<std::size_t>(stop - buffer_.get()));
    return {start, std::min(length, kMaxStringLength)};
  }
  // The line goes on past the buffer: keep what fits, skip the rest.
  const std::size_t kept = std::min(length, kMaxStringLength);
  std::memcpy(line_.data(), start, kept);
  begin_ = end_;
  return ReadLongLine(kept, where);
}

std::string_view LineReader::ReadLongLine(std::size_t kept, const SourcePlace& where) {
  while (Fill(where)) {
    const char* const start = buffer_.get();
    const char* const stop = FindLineBreak(start, start + end_);
    const std::size_t take =
        std::min(static_cast<std::size_t>(stop - start), kMaxStringLength - kept);
    std::memcpy(line_.data() + kept, start, take);
    kept += take;
    if (stop < start + end_) {
      begin_ = ends_.EndLine(Buffered(), static_cast<std::size_t>(stop - start));
      break;
    }
    begin_ = end_;
  }
  return {line_.data(), kept};
}

}  // namespace dos
