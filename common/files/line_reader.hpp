// Lines read from a source of bytes: a buffer that the source fills, the line ends of
// line_scanner.hpp (a CR at the end of one read and its LF at the start of the next are one
// line end), and lines cut to 255 bytes, the rest of a long line skipped without holding it.
// The text ends at the source's end or at a Ctrl-Z, which stays: every later read finds it.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "line_scanner.hpp"
#include "short_string.hpp"
#include "source_place.hpp"

namespace dos {

// Where a line reader's bytes come from. Failures are the run-time error stop at `where`.
class ByteSource {
 public:
  // Reads at most `room` bytes to `at` (`room` is at least 257): 0 at the end.
  virtual std::size_t Read(char* at, std::size_t room, const SourcePlace& where) = 0;

 protected:
  ByteSource() = default;
  ByteSource(const ByteSource&) = default;
  ByteSource& operator=(const ByteSource&) = default;
  ~ByteSource() = default;
};

class LineReader {
 public:
  static constexpr std::size_t kBuffer = 64 * 1024;

  // From now on the bytes come from `source`, from its start: nothing read before is kept.
  void Start(ByteSource& source);

  // The next line, at most 255 bytes of it; valid until the next read. Empty at the end.
  std::string_view ReadLine(const SourcePlace& where);
  // The next line, or nothing at the end of the text (there ReadLine gives an empty line).
  // The usual case, a whole line in the buffer, costs its search and nothing else.
  std::optional<std::string_view> NextLine(const SourcePlace& where) {
    if (!ends_.after_cr() && begin_ < end_ && buffer_[begin_] != kCtrlZ) {
      const char* const start = buffer_.get() + begin_;
      const char* const stop = FindLineBreak(start, buffer_.get() + end_);
      const std::size_t at = static_cast<std::size_t>(stop - buffer_.get());
      if (at < end_) {
        const std::string_view line(start, std::min<std::size_t>(at - begin_, kMaxStringLength));
        begin_ = ends_.EndLine(Buffered(), at);
        return line;
      }
    }
    if (AtTextEnd(where)) return std::nullopt;
    return ReadLine(where);
  }
  // At the end of the source or at a Ctrl-Z.
  bool AtTextEnd(const SourcePlace& where) {
    if (!ends_.after_cr() && begin_ < end_) return buffer_[begin_] == kCtrlZ;
    const int next = PeekByte(where);
    return next < 0 || next == kCtrlZ;
  }
  // The next byte without taking it: -1 at the end of the source.
  int PeekByte(const SourcePlace& where);
  // Takes the byte PeekByte gave.
  void SkipByte() { ++begin_; }

  // The bytes read ahead and not taken. When the last line ended at a CR whose LF was not
  // looked for yet (EndedAtCr), a LF at their start is still that line end's.
  std::string_view Unread() const { return {buffer_.get() + begin_, end_ - begin_}; }
  bool EndedAtCr() const { return ends_.after_cr(); }
  // How many bytes the buffer holds from the source, taken or not: they are the last the
  // source gave.
  std::size_t Held() const { return end_; }
  // Of what the buffer holds, the bytes from `held` on were never there: the source turned
  // out to end before them.
  void DropFrom(std::size_t held);
  // Nothing more is read: what the buffer holds stays untaken, for Unread.
  void Stop() { source_ = nullptr; }

 private:
  std::string_view Buffered() const { return {buffer_.get(), end_}; }
  bool Fill(const SourcePlace& where);  // false at the end of the source
  // Drops the LF of a CR LF whose CR ended the last line, reading for it where need be.
  void SettleLineEnd(const SourcePlace& where);
  // The rest of a line that goes on past the buffer: up to 255 bytes of it in all.
  std::string_view ReadLongLine(std::size_t kept, const SourcePlace& where);

  ByteSource* source_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;  // the next byte not taken
  std::size_t end_ = 0;    // the bytes in the buffer
  bool at_end_ = false;    // the source ended
  LineEnds ends_;
  std::array<char, kMaxStringLength> line_{};  // a line that crosses a refill
};

}  // namespace dos
