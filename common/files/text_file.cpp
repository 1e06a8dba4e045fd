// TextFile's reading and writing, through its LineReader and LineWriter, and its failures.
#include "files/text_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "base/line_scanner.hpp"
#include "base/number_reader.hpp"
#include "files/console_terminal.hpp"
#include "files/run_context.hpp"
#include "host/system_calls.hpp"
#include "run/run_error.hpp"
#include "run/stop.hpp"
#include "run/stoppable_wait.hpp"

namespace files {
namespace {

// Takes an int because the reader's peeked byte is negative at the end of the file. Line breaks
// are left out; callers test for them separately.
bool IsBlank(int c) { return c == ' ' || c == '\t'; }

}  // namespace

// Never returns, and the checks below count on it: a statement after a failed test runs only when
// the test passed, with no else needed.
void TextFile::Fail(int code, std::string_view operation, std::string_view reason,
                    const Where& where) const {
  run::RunErrorStop(code, {operation, name_, host_path_, reason}, where);
}

void TextFile::FailErrno(int errno_value, std::string_view operation, Direction direction,
                         const Where& where) const {
  Fail(run::ErrorCodeFromErrno(errno_value, false, direction == Direction::kWriting), operation,
       std::strerror(errno_value), where);
}

void TextFile::RequireWritten(const host::WriteOutcome& outcome, const Where& where) const {
  if (outcome.complete) return;
  // An incomplete write with an errno is reported by that errno. One with error 0, where the
  // system gave no reason, falls through to the general disk write error.
  if (outcome.error != 0) FailErrno(outcome.error, "write", Direction::kWriting, where);
  Fail(run::error::kDiskWriteError, "write", "write incomplete", where);
}

void TextFile::RequireAssigned(std::string_view operation, const Where& where) const {
  // run_ stays null until Assign, so this has to come before an open or erase looks anything up
  // through it.
  if (run_ == nullptr) Fail(run::error::kFileNotAssigned, operation, "file not assigned", where);
}

void TextFile::RequireInput(const Where& where) {
  // Closed is tested first, so that a file never opened is told apart from one open for writing.
  if (mode_ == Mode::kClosed) Fail(run::error::kFileNotOpen, "read", "file not open", where);
  if (mode_ != Mode::kInput)
    Fail(run::error::kFileNotOpenForInput, "read", "file not open for reading", where);
}

void TextFile::RequireOutput(const Where& where) {
  if (mode_ == Mode::kClosed) Fail(run::error::kFileNotOpen, "write", "file not open", where);
  if (mode_ != Mode::kOutput)
    Fail(run::error::kFileNotOpenForOutput, "write", "file not open for writing", where);
}

std::size_t TextFile::Read(char* at, std::size_t room, const Where& where) {
  if (console_) return ReadTypedLine(at, room, where);
  return ReadFromFd(at, room, where);
}

std::size_t TextFile::ReadFromFd(char* at, std::size_t room, const Where& where) {
  // kNoLimit is the largest 64-bit value, so the minimum leaves room as it is for a file that was
  // not cut. With 40 bytes left before a cut, a request for 4096 becomes 40, and once none are
  // left the reader gets 0, the end.
  room = static_cast<std::size_t>(std::min<std::uint64_t>(room, readable_));
  if (room == 0) return 0;
  // A pipe or FIFO waits for its writer: Ctrl-C ends that wait.
  const ssize_t got = run::WaitUnlessStopped([&] { return host::Read(fd_, at, room); });
  if (got < 0) FailErrno(errno, "read", Direction::kReading, where);
  if (got == 0) RequireWhole(where);
  // The no-limit mark must not be counted down, or it would turn into a real limit.
  if (readable_ != kNoLimit) readable_ -= static_cast<std::uint64_t>(got);
  return static_cast<std::size_t>(got);
}

void TextFile::RequireWhole(const Where& where) {
  // A pipe or device has no size to end before; a file this program cut ends at the cut.
  if (expected_end_ < 0) return;
  // Where the reading ended, or the file's size now where that is less: bytes read before
  // another program cut them off are no sure part of the file either.
  off_t ended_at = host::Lseek(fd_, 0, SEEK_CUR);
  struct stat st {};
  // A file opened at 1000 bytes, read to 1000 and then cut to 600 by another program gives 600
  // here and stops the run. One that grew to 1200 passes.
  if (ended_at >= 0 && host::Fstat(fd_, &st) == 0) ended_at = std::min(ended_at, st.st_size);
  if (ended_at < 0) return;
  const off_t expected = expected_end_;
  expected_end_ = -1;  // told once
  if (ended_at < expected)
    Fail(run::error::kDiskReadError, "read", "the file was cut short while it was being read",
         where);
}

std::size_t TextFile::ReadTypedLine(char* at, std::size_t room, const Where& where) {
  base::String255 typed;
  // The room is tested before the console is asked, so that no typed line is taken and then lost.
  // 257 bytes hold the longest line with its CR LF.
  if (room < base::String255::capacity + 2 ||
      !run_->console_terminal->ReadConsoleLine(typed, where))
    return 0;
  // A line of the file's buffer, whose length is returned: no C string.
  // NOLINTBEGIN(bugprone-not-null-terminated-result)
  std::memcpy(at, typed.data(), typed.size());
  std::memcpy(at + typed.size(), "\r\n", 2);
  // NOLINTEND(bugprone-not-null-terminated-result)
  return typed.size() + 2;
}

std::string_view TextFile::ReadLineView(Where where) {
  if (mode_ != Mode::kInput) RequireInput(where);
  run::CheckCtrlBreak();
  return reader_->ReadLine(*this, where);
}

bool TextFile::Eof(Where where) {
  if (mode_ != Mode::kInput) RequireInput(where);
  return reader_->AtTextEnd(*this, where);
}

long TextFile::ReadNumber(Where where) { return ReadNumberWord(std::nullopt, where); }

long TextFile::ReadNumberOr(long too_large, Where where) {
  return ReadNumberWord(too_large, where);
}

long TextFile::ReadNumberWord(std::optional<long> too_large, const Where& where) {
  RequireInput(where);
  run::CheckCtrlBreak();
  int c = reader_->PeekByte(*this, where);
  while (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
    reader_->SkipByte();
    c = reader_->PeekByte(*this, where);
  }
  // A Ctrl-Z is peeked at but not skipped, so the next call meets it again and also returns 0.
  if (c < 0 || c == base::kCtrlZ) return 0;
  // The word up to the next blank or line end; any long value.
  base::NumberReader number(std::numeric_limits<long>::min(), std::numeric_limits<long>::max());
  while (c >= 0 && !IsBlank(c) && !base::IsLineBreak(static_cast<char>(c))) {
    number.Take(static_cast<char>(c));
    reader_->SkipByte();
    c = reader_->PeekByte(*this, where);
  }
  // Must come before the validity test, which would stop the run. With too_large given as -1, the
  // word 99999999999999999999 returns -1, while 12x still stops.
  if (too_large && number.out_of_range()) return *too_large;
  if (!number.valid())
    Fail(run::error::kInvalidNumber, "read a number", "invalid numeric format", where);
  return number.value();
}

void TextFile::Write(std::string_view text, Where where) {
  RequireOutput(where);
  // Console text goes straight to the screen and never enters the writer's buffer.
  if (console_) {
    run_->console_terminal->WriteConsoleText(text);
    return;
  }
  RequireWritten(writer_.Put(text), where);
}

void TextFile::WriteNumber(long value, Where where) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion cannot
  // run out of room and its error needs no test. No terminator is written; the length comes from
  // the end pointer.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  Write(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)), where);
}

void TextFile::WriteLine(std::string_view text, Where where) {
  // A file not open for writing also goes this way, so that Write's own check raises the error.
  if (mode_ != Mode::kOutput || console_) {
    Write(text, where);
    Write("\r\n", where);
  } else {
    RequireWritten(writer_.PutLine(text), where);
  }
  // Flush makes the Ctrl-C check itself. A file written in blocks skips it, so the check is made
  // here for each line.
  if (writer_.each_line())
    Flush(where);
  else
    run::CheckCtrlBreak();
}

void TextFile::Flush(Where where) {
  RequireOutput(where);
  // Checked before the hand-over: if the run stops here, the bytes are still in the buffer for the
  // stop hook to deal with.
  run::CheckCtrlBreak();
  RequireWritten(writer_.HandOver(), where);
}

void TextFile::FlushForStop() noexcept {
  // Has to precede the descriptor test: Close sets fd_ to -1 before it commits the replacement,
  // and a stop at that moment must still remove the temporary.
  if (replacement_.active()) {
    replacement_.Abandon();  // never half of it in the old file's place
    return;
  }
  if (mode_ != Mode::kOutput || fd_ < 0) return;
  writer_.HandOverForStop();
}

bool TextFile::WriteForStop(std::string_view text) noexcept {
  if (mode_ != Mode::kOutput || fd_ < 0) return false;
  // What is buffered goes first, so that the text lands after the lines written before it.
  FlushForStop();
  return writer_.WriteForStop(text);
}

}  // namespace files
