// Lines read from a source of bytes: a buffer that the source fills, the line ends of
// line_scanner.hpp (a CR at the end of one read and its LF at the start of the next are one
// line end), and lines cut to 255 bytes, the rest of a long line skipped without holding it.
// The text ends at the source's end or at a Ctrl-Z, which stays: every later read finds it.
// Each read names the source that fills the buffer when it runs out, so that readers may take
// turns at one buffer (standard_input.hpp).
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "base/line_scanner.hpp"
#include "base/short_string.hpp"
#include "base/source_place.hpp"

namespace files {

// Where a line reader's bytes come from. Failures are the run-time error stop at `where`.
class ByteSource {
 public:
  // Reads at most `room` bytes to `at` (`room` is at least 257): 0 at the end.
  virtual std::size_t Read(char* at, std::size_t room, const base::SourcePlace& where) = 0;

 protected:
  ByteSource() = default;
  ByteSource(const ByteSource&) = default;
  ByteSource& operator=(const ByteSource&) = default;
  ~ByteSource() = default;
};

class LineReader {
 public:
  static constexpr std::size_t kBuffer = 64 * 1024;

  // A new input, from its start: nothing read before is kept.
  void Start();
  // The same input, for another reader: what is buffered stays, and a source that ended is
  // asked again.
  void Resume();

  // The next line, at most 255 bytes of it; valid until the next read. Empty at the end.
  // With CtrlZ::kText, for the keyboard, only CR and LF end it.
  std::string_view ReadLine(ByteSource& source, const base::SourcePlace& where,
                            base::CtrlZ ctrl_z = base::CtrlZ::kEndsText);
  // The next line, or nothing at the end of the text (there ReadLine gives an empty line).
  // The usual case, a whole line in the buffer, costs its search and nothing else.
  std::optional<std::string_view> NextLine(ByteSource& source, const base::SourcePlace& where) {
    if (!ends_.after_cr() && !passing_line_ && begin_ < end_ && buffer_[begin_] != base::kCtrlZ) {
      const char* const start = buffer_.get() + begin_;
      const char* const stop = base::FindLineBreak(start, buffer_.get() + end_);
      const std::size_t at = static_cast<std::size_t>(stop - buffer_.get());
      if (at < end_) {
        const std::string_view line(start,
                                    std::min<std::size_t>(at - begin_, base::kMaxStringLength));
        begin_ = ends_.EndLine(Buffered(), at);
        return line;
      }
    }
    if (AtTextEnd(source, where)) return std::nullopt;
    return ReadLine(source, where);
  }
  // At the end of the source or at a Ctrl-Z.
  bool AtTextEnd(ByteSource& source, const base::SourcePlace& where) {
    if (!ends_.after_cr() && !passing_line_ && begin_ < end_)
      return buffer_[begin_] == base::kCtrlZ;
    const int next = PeekByte(source, where);
    return next < 0 || next == base::kCtrlZ;
  }
  // The next byte without taking it: -1 at the end of the source.
  int PeekByte(ByteSource& source, const base::SourcePlace& where);
  // Takes the byte PeekByte gave.
  void SkipByte() { ++begin_; }

  // A reader of this input is done: if what it read next (of what is buffered) is a Ctrl-Z,
  // the text ended there, and the rest of that line, up to and with its line end, is passed
  // over as it comes.
  void PassTextEnd();

  // How many bytes the buffer holds from the source, taken or not: they are the last the
  // source gave.
  std::size_t Held() const { return end_; }
  // Of what the buffer holds, the bytes from `held` on were never there: the source turned
  // out to end before them.
  void DropFrom(std::size_t held);

 private:
  std::string_view Unread() const { return {buffer_.get() + begin_, end_ - begin_}; }
  std::string_view Buffered() const { return {buffer_.get(), end_}; }
  // False at the end of the source.
  bool Fill(ByteSource& source, const base::SourcePlace& where);
  // Drops what still belongs to the last line's end (the LF of a CR LF, the rest of a Ctrl-Z
  // line), reading for it where need be.
  void SettleLineEnd(ByteSource& source, const base::SourcePlace& where);
  // The rest of a line that goes on past the buffer: up to 255 bytes of it in all.
  std::string_view ReadLongLine(ByteSource& source, std::size_t kept, base::CtrlZ ctrl_z,
                                const base::SourcePlace& where);

  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;      // the next byte not taken
  std::size_t end_ = 0;        // the bytes in the buffer
  bool at_end_ = false;        // the source ended
  bool passing_line_ = false;  // the rest of a Ctrl-Z line is passed over (PassTextEnd)
  base::LineEnds ends_;
  std::array<char, base::kMaxStringLength> line_{};  // a line that crosses a refill
};

}  // namespace files
