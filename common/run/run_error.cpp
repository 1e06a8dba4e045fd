/*
 * Turns a failed operation into the program's last words and its exit code. RunErrorStop runs the
 * stop hooks, prints the coded line on standard output and the plain one on standard error, then
 * ends the process. Both lines take their place from the same SourcePlace, so the four hex digits
 * of the file match between them. A failed keyboard read goes through this stop too, while the end
 * of the keyboard input goes through CtrlBreakStop.
 */
#include "run/run_error.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/printable_text.hpp"
#include "host/system_calls.hpp"
#include "run/coverage_flush.hpp"
#include "run/stop.hpp"

namespace run {

// The two flags matter only in some cases: parent_missing for ENOENT alone, writing for values not
// listed here. EIO thus gives 101 when writing and 100 otherwise, while ENOSPC gives 101 either
// way.
int ErrorCodeFromErrno(int errno_value, bool parent_missing, bool writing) {
  switch (errno_value) {
    case ENOENT: return parent_missing ? error::kPathNotFound : error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return error::kPathNotFound;
    case EMFILE:
    case ENFILE: return error::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EEXIST: return error::kAccessDenied;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return error::kDiskWriteError;
    case EBADF: return error::kFileNotOpen;
    default: return writing ? error::kDiskWriteError : error::kDiskReadError;
  }
}

namespace {

// Text in a buffer of fixed size: what a signal handler may build.
template <std::size_t kCapacity>
class FixedText {
 public:
  void Append(std::string_view text) {
    // length_ never exceeds kCapacity, so the subtraction cannot wrap; text that does not fit is
    // cut without notice.
    const std::size_t take = std::min(text.size(), kCapacity - length_);
    for (std::size_t i = 0; i < take; ++i) text_[length_ + i] = text[i];
    length_ += take;
  }
  // Upper-case hex, four digits.
  void AppendHex4(unsigned value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char digits[4] = {kHex[(value >> 12) & 15u], kHex[(value >> 8) & 15u],
                            kHex[(value >> 4) & 15u], kHex[value & 15u]};
    Append(std::string_view(digits, 4));
  }
  // Decimal, at least `width` digits.
  void AppendDecimal(unsigned value, int width = 1) {
    // Filled from the end, lowest digit first, so no reversal is needed: 5 with width 3 gives 005,
    // and 0 still gives one digit. The width must stay within the 12 characters.
    char digits[12];
    int count = 0;
    do {
      digits[sizeof digits - 1 - count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0 || count < width);
    Append(std::string_view(digits + sizeof digits - count, static_cast<std::size_t>(count)));
  }
  // Points into this object and has no terminator: callers copy it into a string before the object
  // goes or a C function reads it.
  std::string_view view() const { return {text_, length_}; }

 private:
  char text_[kCapacity];
  std::size_t length_ = 0;
};

// " [SSSS = file.cpp, line N]": where the failed operation was called.
FixedText<128> PlaceTail(base::SourcePlace where) {
  std::string_view source = where.file_name();
  if (const auto slash = source.find_last_of('/'); slash != std::string_view::npos)
    source.remove_prefix(slash + 1);
  FixedText<128> tail;
  tail.Append(" [");
  tail.AppendHex4(SourceFileNumber(where.file_name()));
  tail.Append(" = ");
  tail.Append(source);
  tail.Append(", line ");
  tail.AppendDecimal(static_cast<unsigned>(where.line()));
  tail.Append("]\n");
  return tail;
}

// "Runtime error NNN at SSSS:OOOO.\r\n"
FixedText<48> RuntimeErrorLine(int code, base::SourcePlace where) {
  FixedText<48> line;
  line.Append("Runtime error ");
  // The remainder keeps the number to three digits, with zeros in front: code 2 prints as 002.
  line.AppendDecimal(static_cast<unsigned>(code % 1000), 3);
  line.Append(" at ");
  line.AppendHex4(SourceFileNumber(where.file_name()));
  line.Append(":");
  line.AppendHex4(static_cast<unsigned>(where.line()));
  line.Append(".\r\n");
  return line;
}

}  // namespace

// A full report reads: copy: create "A:X" (/mnt/x): Permission denied. The host path is left out
// when it equals the name, and an empty report still gives "copy: error: failed".
std::string ReportHead(const FailureReport& report) {
  std::string line(ProgramName());
  line += ": ";
  line += report.operation.empty() ? std::string_view("error") : report.operation;
  if (!report.name.empty() || !report.host_path.empty()) {
    line += " \"";
    line += report.name;
    line += '"';
  }
  if (!report.host_path.empty() && report.host_path != report.name) {
    line += " (";
    line += report.host_path;
    line += ')';
  }
  line += ": ";
  line += report.reason.empty() ? std::string_view("failed") : report.reason;
  // One line whatever the name holds: what is not printable text is shown, not obeyed.
  return base::PrintableText(line);
}

std::string ReportLine(const FailureReport& report, base::SourcePlace where) {
  // The place is added after the head was made printable, so the line end it carries stays a real
  // one.
  return ReportHead(report) + std::string(PlaceTail(where).view());
}

void RunErrorStop(int code, const FailureReport& report, base::SourcePlace where) {
  RunStopHooks();  // files flushed, terminal given back, before anything is said
  LeadReport();
  std::fputs(std::string(RuntimeErrorLine(code, where).view()).c_str(), stdout);
  // Flushed before the standard error line is written, so the two come out in this order; ExitNow
  // would not write out buffered text.
  std::fflush(stdout);
  std::fputs(ReportLine(report, where).c_str(), stderr);
  std::fflush(stderr);
  FlushCoverage();
  host::ExitNow(code);
}

void KeyboardReadErrorStop(int errno_value, base::SourcePlace where) {
  // The code is 100 whatever the errno; the errno only supplies the reason's words.
  RunErrorStop(error::kDiskReadError, {"read the keyboard", "", "", std::strerror(errno_value)},
               where);
}

void KeyboardEndStop(base::SourcePlace where) {
  // No "Runtime error" line is printed on this path: the report follows the break echo and the
  // hooks, and the exit code is 255.
  CtrlBreakStop(ReportLine({"read the keyboard", "", "", "the keyboard input ended"}, where));
}

}  // namespace run
