#include "files/line_reader.hpp"

#include <algorithm>
#include <cstring>

#include "run/stop.hpp"

namespace files {

void LineReader::Start() {
  Resume();
  begin_ = end_ = 0;
  ends_.Forget();
  passing_line_ = false;
}

void LineReader::Resume() {
  // Not cleared: only the pages that bytes are put in are ever touched.
  if (buffer_ == nullptr) buffer_ = std::make_unique_for_overwrite<char[]>(kBuffer);
  at_end_ = false;
}

void LineReader::DropFrom(std::size_t held) {
  end_ = std::min(end_, held);
  begin_ = std::min(begin_, end_);
}

void LineReader::PassTextEnd() {
  // Only what is buffered is looked at: a reader that stopped before the end mark arrived
  // leaves it to the next.
  if (ends_.after_cr() && begin_ < end_) begin_ += ends_.Settle(Unread());
  if (!ends_.after_cr() && begin_ < end_ && buffer_[begin_] == base::kCtrlZ) passing_line_ = true;
}

bool LineReader::Fill(ByteSource& source, const base::SourcePlace& where) {
  if (at_end_) return false;
  // A program reading a long file stops at a Ctrl-C between its reads.
  run::CheckCtrlBreak();
  begin_ = 0;
  end_ = source.Read(buffer_.get(), kBuffer, where);
  if (end_ == 0) at_end_ = true;
  return end_ > 0;
}

void LineReader::SettleLineEnd(ByteSource& source, const base::SourcePlace& where) {
  while (passing_line_) {
    if (begin_ == end_ && !Fill(source, where)) {
      passing_line_ = false;
      return;
    }
    const char* const start = buffer_.get() + begin_;
    const char* const stop = base::FindLineBreak(start, buffer_.get() + end_, base::CtrlZ::kText);
    if (stop == buffer_.get() + end_) {
      begin_ = end_;
      continue;
    }
    passing_line_ = false;
    begin_ = ends_.EndLine(Buffered(), static_cast<std::size_t>(stop - buffer_.get()));
  }
  if (!ends_.after_cr()) return;
  if (begin_ == end_ && !Fill(source, where)) {
    ends_.Forget();
    return;
  }
  begin_ += ends_.Settle(Unread());
}

int LineReader::PeekByte(ByteSource& source, const base::SourcePlace& where) {
  SettleLineEnd(source, where);
  if (begin_ == end_ && !Fill(source, where)) return -1;
  return static_cast<unsigned char>(buffer_[begin_]);
}

std::string_view LineReader::ReadLine(ByteSource& source, const base::SourcePlace& where,
                                      base::CtrlZ ctrl_z) {
  SettleLineEnd(source, where);
  if (begin_ == end_ && !Fill(source, where)) return {};
  const char* const start = buffer_.get() + begin_;
  const char* const stop = base::FindLineBreak(start, buffer_.get() + end_, ctrl_z);
  const auto length = static_cast<std::size_t>(stop - start);
  if (stop < buffer_.get() + end_) {  // the whole line is in the buffer
    begin_ = ends_.EndLine(Buffered(), static_cast<std::size_t>(stop - buffer_.get()));
    return {start, std::min(length, base::kMaxStringLength)};
  }
  // The line goes on past the buffer: keep what fits, skip the rest.
  const std::size_t kept = std::min(length, base::kMaxStringLength);
  std::memcpy(line_.data(), start, kept);
  begin_ = end_;
  return ReadLongLine(source, kept, ctrl_z, where);
}

std::string_view LineReader::ReadLongLine(ByteSource& source, std::size_t kept, base::CtrlZ ctrl_z,
                                          const base::SourcePlace& where) {
  while (Fill(source, where)) {
    const char* const start = buffer_.get();
    const char* const stop = base::FindLineBreak(start, start + end_, ctrl_z);
    const std::size_t take =
        std::min(static_cast<std::size_t>(stop - start), base::kMaxStringLength - kept);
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

}  // namespace files
