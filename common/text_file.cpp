#include "text_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "console.hpp"
#include "dos_names.hpp"
#include "line_scan.hpp"
#include "run_error.hpp"
#include "standard_input.hpp"
#include "stop.hpp"

namespace dos {
namespace {

// Files open for writing, so that every stop writes out what they hold.
constexpr std::size_t kMaxOutputFiles = 32;
TextFile* output_files[kMaxOutputFiles] = {};
bool stop_hook_added = false;

void FlushAllForStop() {
  for (TextFile* file : output_files)
    if (file != nullptr) file->FlushForStop();
}

void Register(TextFile* file) {
  if (!stop_hook_added) {
    AddStopHook(FlushAllForStop);
    stop_hook_added = true;
  }
  for (TextFile*& slot : output_files)
    if (slot == nullptr) {
      slot = file;
      return;
    }
}

void Unregister(TextFile* file) {
  for (TextFile*& slot : output_files)
    if (slot == file) slot = nullptr;
}

bool IsBlank(int c) { return c == ' ' || c == '\t'; }

}  // namespace

TextFile::~TextFile() {
  Unmap();
  if (mode_ == Mode::kOutput) FlushForStop();
  if (owns_fd_ && fd_ >= 0) ::close(fd_);
  Unregister(this);
}

void TextFile::Assign(std::string_view dos_name) {
  name_.assign(dos_name);
  host_path_.clear();
}

void TextFile::Fail(int code, std::string_view operation, std::string_view reason,
                    const Where& where) const {
  RunErrorStop(code, {operation, name_, host_path_, reason}, where);
}

void TextFile::FailErrno(int errno_value, std::string_view operation, bool writing,
                         const Where& where) const {
  Fail(ErrorCodeFromErrno(errno_value, false, writing), operation, std::strerror(errno_value),
       where);
}

void TextFile::OpenResolved(int flags, std::string_view operation, const Where& where) {
  CheckCtrlBreak();
  if (is_open()) Close(where);
  console_ = false;
  if (name_.empty()) {
    host_path_ = (flags & O_ACCMODE) == O_RDONLY ? "standard input" : "standard output";
    fd_ = (flags & O_ACCMODE) == O_RDONLY ? STDIN_FILENO : STDOUT_FILENO;
    owns_fd_ = false;
    // Left on the console's terminal, it is the console: typed with line editing, shown on
    // the screen.
    console_ = console::IsOwnTerminal(fd_);
    return;
  }
  const HostName resolved = ResolveDosName(name_);
  host_path_ = resolved.path;
  if (resolved.missing == 3) Fail(error::kPathNotFound, operation, resolved.reason, where);
  if (resolved.missing == 2 && !(flags & O_CREAT))
    Fail(error::kFileNotFound, operation, "no such file", where);
  int fd;
  do {
    fd = ::open(host_path_.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == EACCES && (flags & O_ACCMODE) == O_RDWR) {
    flags = (flags & ~O_ACCMODE) | O_WRONLY;  // appending without read access: no cut
    fd = ::open(host_path_.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
  }
  if (fd < 0) FailErrno(errno, operation, (flags & O_ACCMODE) != O_RDONLY, where);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    Fail(error::kAccessDenied, operation, "is a directory", where);
  }
  fd_ = fd;
  owns_fd_ = true;
}

void TextFile::UseBuffer(std::size_t size) {
  if (buffer_size_ == size) return;
  buffer_ = std::make_unique<char[]>(size);
  buffer_size_ = size;
}

void TextFile::Reset(Where where) {
  OpenResolved(O_RDONLY, "open for reading", where);
  UseBuffer(kInputBuffer);
  mode_ = Mode::kInput;
  data_ = buffer_.get();
  begin_ = end_ = 0;
  at_end_ = false;
  pending_lf_ = false;
  if (owns_fd_) MapForReading();
}

namespace {
bool mapping_allowed = true;
bool bus_handler_installed = false;

// Files read through a mapping, for the fault handler.
TextFile* mapped_files[kMaxOutputFiles] = {};

// A mapped file that another program cuts short while it is read faults on its lost pages:
// that is a read error like any other, and stops the program through the same stop, with the
// file's name and the place of the read. The fault comes from this program's own reading of
// the mapping, never from inside the allocator or a stdio call, so the stop's formatting is
// safe here. A fault anywhere else is left to the system.
void OnBusError(int, siginfo_t* info, void*) {
  TextFile::StopIfCutShort(info->si_addr);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, nullptr);  // the fault comes again, and ends the program
}

void InstallBusHandler() {
  if (bus_handler_installed) return;
  bus_handler_installed = true;
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, nullptr);
}
}  // namespace

void TextFile::StopIfCutShort(const void* address) {
  const char* at = static_cast<const char*>(address);
  for (TextFile* file : mapped_files) {
    if (file == nullptr) continue;
    const char* start = static_cast<const char*>(file->mapping_);
    if (at >= start && at < start + file->mapping_span_)
      file->Fail(error::kDiskReadError, "read", "the file was cut short while it was being read",
                 file->read_place_);
  }
}

void TextFile::AllowMapping(bool allowed) { mapping_allowed = allowed; }

bool TextFile::MapForReading() {
  constexpr off_t kLargestMapped = off_t{256} << 20;
  if (!mapping_allowed) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      st.st_size > kLargestMapped)
    return false;
  const auto size = static_cast<std::size_t>(st.st_size);
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // The page after the file reads as zeros, so that looking a few bytes ahead never faults.
  const std::size_t span = (size + page - 1) / page * page + page;
  void* area = ::mmap(nullptr, span, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return false;
  if (::mmap(area, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd_, 0) == MAP_FAILED) {
    ::munmap(area, span);
    return false;
  }
  InstallBusHandler();
  mapping_ = area;
  mapping_span_ = span;
  for (TextFile*& slot : mapped_files)
    if (slot == nullptr) {
      slot = this;
      break;
    }
  data_ = static_cast<const char*>(area);
  begin_ = 0;
  end_ = size;
  at_end_ = true;  // all of it is there
  return true;
}

void TextFile::Unmap() noexcept {
  if (mapping_ == nullptr) return;
  for (TextFile*& slot : mapped_files)
    if (slot == this) slot = nullptr;
  ::munmap(mapping_, mapping_span_);
  mapping_ = nullptr;
  mapping_span_ = 0;
  data_ = buffer_.get();
  begin_ = end_ = 0;
}

void TextFile::Rewrite(Where where) {
  OpenResolved(O_WRONLY | O_CREAT | O_TRUNC, "create", where);
  UseBuffer(kOutputBuffer);
  mode_ = Mode::kOutput;
  begin_ = end_ = 0;
  Register(this);
}

void TextFile::Append(Where where) {
  OpenResolved(O_RDWR, "open for appending", where);
  if (owns_fd_) {
    // Cut at the first Ctrl-Z within the last 128 bytes, then write after the end.
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    if (size < 0) FailErrno(errno, "open for appending", true, where);
    const off_t tail = std::min<off_t>(size, 128);
    char last[128];
    const ssize_t got = ::pread(fd_, last, static_cast<std::size_t>(tail), size - tail);
    if (got > 0) {
      if (const void* z = std::memchr(last, kCtrlZ, static_cast<std::size_t>(got))) {
        const off_t cut = size - tail + (static_cast<const char*>(z) - last);
        if (::ftruncate(fd_, cut) != 0) FailErrno(errno, "open for appending", true, where);
      }
    }
    if (::lseek(fd_, 0, SEEK_END) < 0) FailErrno(errno, "open for appending", true, where);
  }
  UseBuffer(kOutputBuffer);
  mode_ = Mode::kOutput;
  begin_ = end_ = 0;
  Register(this);
}

void TextFile::Close(Where where) {
  if (mode_ == Mode::kClosed) Fail(error::kFileNotOpen, "close", "file not open", where);
  Unmap();
  if (mode_ == Mode::kInput && !owns_fd_) ReturnUnread();
  if (mode_ == Mode::kOutput) Flush(where);
  const Mode was = mode_;
  mode_ = Mode::kClosed;
  Unregister(this);
  if (owns_fd_) {
    const int fd = fd_;
    fd_ = -1;
    owns_fd_ = false;
    if (::close(fd) != 0 && errno != EINTR && was == Mode::kOutput)
      FailErrno(errno, "close", true, where);
  }
  fd_ = -1;
}

void TextFile::ReturnUnread() {
  std::string_view rest(data_ + begin_, end_ - begin_);
  if (pending_lf_ && !rest.empty() && rest.front() == '\n') rest.remove_prefix(1);
  pending_lf_ = false;
  // The text ended at a Ctrl-Z: that line is the end mark, and what follows it is the next
  // reader's.
  if (!rest.empty() && rest.front() == kCtrlZ) {
    const std::size_t line_end = rest.find_first_of("\r\n");
    if (line_end == std::string_view::npos) {
      rest = {};
    } else {
      const bool cr_lf = rest[line_end] == '\r' && line_end + 1 < rest.size() &&
                         rest[line_end + 1] == '\n';
      rest.remove_prefix(line_end + (cr_lf ? 2 : 1));
    }
  }
  ReturnStandardInput(rest);
  begin_ = end_;
}

void TextFile::Erase(Where where) {
  CheckCtrlBreak();
  const HostName resolved = ResolveDosName(name_);
  host_path_ = resolved.path;
  if (resolved.missing == 3) Fail(error::kPathNotFound, "erase", resolved.reason, where);
  if (resolved.missing == 2) Fail(error::kFileNotFound, "erase", "no such file", where);
  if (resolved.is_directory) Fail(error::kAccessDenied, "erase", "is a directory", where);
  if (::unlink(host_path_.c_str()) != 0) FailErrno(errno, "erase", true, where);
}

void TextFile::RequireInput(const Where& where) {
  read_place_ = where;
  if (mode_ == Mode::kClosed) Fail(error::kFileNotOpen, "read", "file not open", where);
  if (mode_ != Mode::kInput)
    Fail(error::kFileNotOpenForInput, "read", "file not open for reading", where);
}

void TextFile::RequireOutput(const Where& where) {
  if (mode_ == Mode::kClosed) Fail(error::kFileNotOpen, "write", "file not open", where);
  if (mode_ != Mode::kOutput)
    Fail(error::kFileNotOpenForOutput, "write", "file not open for writing", where);
}

bool TextFile::Fill(const Where& where) {
  if (at_end_) return false;
  if (!owns_fd_) {
    const std::size_t back = TakeReturnedStandardInput(buffer_.get(), kInputBuffer);
    if (back > 0) {
      data_ = buffer_.get();
      begin_ = 0;
      end_ = back;
      return true;
    }
  }
  if (console_) return FillFromKeyboard(where);
  ssize_t got;
  for (;;) {
    got = ::read(fd_, buffer_.get(), kInputBuffer);
    if (got >= 0 || errno != EINTR) break;
    CheckCtrlBreak();
  }
  if (got < 0) FailErrno(errno, "read", false, where);
  data_ = buffer_.get();
  begin_ = 0;
  end_ = static_cast<std::size_t>(got);
  if (got == 0) at_end_ = true;
  return got > 0;
}

bool TextFile::FillFromKeyboard(const Where& where) {
  String255 typed;
  data_ = buffer_.get();
  begin_ = end_ = 0;
  if (!console::ReadFileLine(typed, where)) {
    at_end_ = true;
    return false;
  }
  std::memcpy(buffer_.get(), typed.data(), typed.size());
  std::memcpy(buffer_.get() + typed.size(), "\r\n", 2);
  end_ = typed.size() + 2;
  return true;
}

void TextFile::SettlePendingLf(const Where& where) {
  if (!pending_lf_) return;
  pending_lf_ = false;
  if (begin_ == end_ && !Fill(where)) return;
  if (data_[begin_] == '\n') ++begin_;
}

int TextFile::PeekByte(const Where& where) {
  SettlePendingLf(where);
  if (begin_ == end_ && !Fill(where)) return -1;
  return static_cast<unsigned char>(data_[begin_]);
}

std::string_view TextFile::ReadLineView(Where where) {
  // Runs once a line over whole listings: the checks stay out of the way of the usual case.
  read_place_ = where;
  if (mode_ != Mode::kInput) RequireInput(where);
  CheckCtrlBreak();
  if (pending_lf_) SettlePendingLf(where);
  if (begin_ == end_ && !Fill(where)) return {};

  const char* const buffer = data_;
  auto consume_break = [&](const char* at) {
    if (*at == kCtrlZ) {
      begin_ = static_cast<std::size_t>(at - buffer);  // stays: the file ends here
    } else if (*at == '\r' && at + 1 < buffer + end_) {
      begin_ = static_cast<std::size_t>(at - buffer) + (at[1] == '\n' ? 2 : 1);
    } else {
      pending_lf_ = *at == '\r';  // its LF, if any, comes with the next read
      begin_ = static_cast<std::size_t>(at - buffer) + 1;
    }
  };

  const char* start = buffer + begin_;
  const char* stop = FindLineBreak(start, buffer + end_);
  if (stop < buffer + end_) {  // the whole line is in the buffer
    consume_break(stop);
    return {start, std::min<std::size_t>(static_cast<std::size_t>(stop - start),
                                         kMaxStringLength)};
  }
  // The line goes on past the buffer: keep what fits, skip the rest.
  std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(stop - start),
                                           kMaxStringLength);
  std::memcpy(line_.data(), start, kept);
  begin_ = end_;
  while (Fill(where)) {
    start = buffer + begin_;
    stop = FindLineBreak(start, buffer + end_);
    const std::size_t take =
        std::min(static_cast<std::size_t>(stop - start), kMaxStringLength - kept);
    std::memcpy(line_.data() + kept, start, take);
    kept += take;
    if (stop < buffer + end_) {
      consume_break(stop);
      break;
    }
    begin_ = end_;
  }
  return {line_.data(), kept};
}

namespace {

// The line `line` (cut to a counted string's 255 bytes) equals `upper_name`, letter case ignored.
bool FoldedLineEquals(const char* line, std::size_t length, std::string_view upper_name) {
  if (std::min(length, kMaxStringLength) != upper_name.size()) return false;
  for (std::size_t i = 0; i < upper_name.size(); ++i)
    if (FoldCase(line[i]) != upper_name[i]) return false;
  return true;
}

}  // namespace

bool TextFile::SkipPastFoldedLine(std::string_view upper_name, Where where) {
  RequireInput(where);
  CheckCtrlBreak();
  // A name of 1 to 254 bytes is looked for among the lines of each buffer at once; the lines
  // at the buffer's end, and every line for other names, one by one.
  const std::size_t length = upper_name.size();
  const bool search = length >= 1 && length < kMaxStringLength;
  for (;;) {
    SettlePendingLf(where);
    if (begin_ == end_ && !Fill(where)) return false;
    const char* const buffer = data_;
    const char* const end = buffer + end_;
    const char* start = buffer + begin_;
    if (search) {
      // Past a matching line starting at s: after its CR (a LF may follow), its LF, or at its
      // Ctrl-Z, which stays.
      auto matched = [&](std::size_t s) {
        const std::size_t line_end = s + length;
        const char ending = buffer[line_end];
        begin_ = ending == kCtrlZ ? line_end : line_end + 1;
        pending_lf_ = ending == '\r';
        return true;
      };
      if (*start == kCtrlZ) return false;  // the file ends here; the Ctrl-Z stays
      // The line at `start` has no line break before it to be found by.
      if (start + length < end && IsLineBreak(start[length]) &&
          line_search::FoldedEquals(start, upper_name))
        return matched(begin_);
      const std::size_t lo = begin_ + 1;
      const std::size_t hi = end_ > length ? end_ - length : 0;
      if (lo < hi) {
        const std::size_t found = FindFoldedLineOrCtrlZ(buffer, lo, hi, upper_name);
        if (found < hi) {
          if (buffer[found] != kCtrlZ) return matched(found);
          // The file ends at this Ctrl-Z; the line it ends may be the name.
          const std::size_t s = found >= length ? found - length : 0;
          if (s > begin_ && line_search::LineAt(buffer, s, upper_name)) return matched(s);
          begin_ = found;
          return false;
        }
        // Go on line by line from the last line start before hi: the lines from there were
        // not all seen whole.
        std::size_t resume = hi;
        while (resume > begin_ && !line_search::IsCrLf(buffer[resume - 1])) --resume;
        if (resume > begin_ && buffer[resume - 1] == '\r' && buffer[resume] == '\n') ++resume;
        start = buffer + std::max(resume, begin_);
      }
    }
    // Every line that ends inside the buffer, found 64 bytes at a time; the one that runs
    // past the buffer's end is read below.
    const char* block = start;
    std::uint64_t breaks = LineBreakMask(block, end);
    for (;;) {
      while (breaks == 0) {
        block += 64;
        if (block >= end) break;
        breaks = LineBreakMask(block, end);
      }
      if (breaks == 0) break;
      const char* const stop = block + __builtin_ctzll(breaks);
      breaks &= breaks - 1;
      if (stop < start) continue;  // the LF of a CR LF, taken with its CR
      if (*stop == kCtrlZ) {  // the file ends here; the Ctrl-Z stays
        begin_ = static_cast<std::size_t>(stop - buffer);
        // A Ctrl-Z at the start of a line is the end, not an empty line.
        return stop != start &&
               FoldedLineEquals(start, static_cast<std::size_t>(stop - start), upper_name);
      }
      const bool equal =
          FoldedLineEquals(start, static_cast<std::size_t>(stop - start), upper_name);
      const char* next = stop + 1;
      const bool cr = *stop == '\r';
      if (cr && next < end && *next == '\n') {  // CR LF is one line end
        ++next;
        if (stop + 1 - block < 64) breaks &= breaks - 1;  // the LF's bit, when in this block
      }
      if (equal) {
        begin_ = static_cast<std::size_t>(next - buffer);
        pending_lf_ = cr && next == stop + 1;  // a LF may still come with the next read
        return true;
      }
      start = next;
      if (cr && next == stop + 1 && next == end) {  // its LF may start the next buffer
        pending_lf_ = true;
        start = end;
        break;
      }
    }
    begin_ = static_cast<std::size_t>(start - buffer);
    if (begin_ == end_) continue;
    const std::string_view line = ReadLineView(where);  // crosses the refill
    if (FoldedLineEquals(line.data(), line.size(), upper_name)) return true;
  }
}

bool TextFile::Eof(Where where) {
  read_place_ = where;
  if (mode_ == Mode::kInput && !pending_lf_ && begin_ < end_) return data_[begin_] == kCtrlZ;
  RequireInput(where);
  const int next = PeekByte(where);
  return next < 0 || next == kCtrlZ;
}

long TextFile::ReadNumber(Where where) {
  RequireInput(where);
  CheckCtrlBreak();
  int c = PeekByte(where);
  while (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
    ++begin_;
    c = PeekByte(where);
  }
  if (c < 0 || c == kCtrlZ) return 0;
  // An optional sign, then decimal digits up to the next blank or line end.
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    ++begin_;
    c = PeekByte(where);
  }
  bool digits = false;
  bool valid = true;
  long value = 0;
  while (c >= 0 && !IsBlank(c) && !IsLineBreak(static_cast<char>(c))) {
    if (c >= '0' && c <= '9') {
      digits = true;
      const int digit = c - '0';
      if (__builtin_mul_overflow(value, 10L, &value) ||
          __builtin_sub_overflow(value, static_cast<long>(digit), &value))
        valid = false;  // counted negative, so the most negative value fits
    } else {
      valid = false;
    }
    ++begin_;
    c = PeekByte(where);
  }
  if (!valid || !digits || (!negative && value == std::numeric_limits<long>::min()))
    Fail(error::kInvalidNumber, "read a number", "invalid numeric format", where);
  if (!negative) value = -value;
  return value;
}

void TextFile::Write(std::string_view text, Where where) {
  RequireOutput(where);
  if (console_) {
    console::WriteFileText(text);
    return;
  }
  while (!text.empty()) {
    if (end_ == kOutputBuffer) Flush(where);
    const std::size_t take = std::min(text.size(), kOutputBuffer - end_);
    std::memcpy(buffer_.get() + end_, text.data(), take);
    end_ += take;
    text.remove_prefix(take);
  }
}

void TextFile::WriteNumber(long value, Where where) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  Write(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)), where);
}

void TextFile::WriteLine(std::string_view text, Where where) {
  Write(text, where);
  Write("\r\n", where);
  Flush(where);
}

void TextFile::Flush(Where where) {
  RequireOutput(where);
  CheckCtrlBreak();
  std::size_t done = 0;
  while (done < end_) {
    const ssize_t put = ::write(fd_, buffer_.get() + done, end_ - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      end_ = 0;  // the stop hooks must not try it again
      FailErrno(saved, "write", true, where);
    }
    if (put == 0) {
      end_ = 0;
      Fail(error::kDiskWriteError, "write", "write incomplete", where);
    }
    done += static_cast<std::size_t>(put);
  }
  end_ = 0;
}

void TextFile::FlushForStop() noexcept {
  if (mode_ != Mode::kOutput || fd_ < 0) return;
  std::size_t done = 0;
  while (done < end_) {
    const ssize_t put = ::write(fd_, buffer_.get() + done, end_ - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  end_ = 0;
}

}  // namespace dos
