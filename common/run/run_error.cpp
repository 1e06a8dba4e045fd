#include "run_error.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "printable_text.hpp"
#include "stop.hpp"

namespace dos {
namespace {
std::string program_name = "program";
}

void SetProgramName(std::string_view name) {
  const auto slash = name.find_last_of('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  program_name.assign(name);
}

std::string_view ProgramName() { return program_name; }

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

std::string ReportLine(const FailureReport& report, SourcePlace where) {
  const unsigned file_number = SourceFileNumber(where.file_name());
  std::string line = program_name + ": ";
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
  std::string_view source = where.file_name();
  if (const auto slash = source.find_last_of('/'); slash != std::string_view::npos)
    source.remove_prefix(slash + 1);
  char place[32];
  std::snprintf(place, sizeof place, ", line %u]", static_cast<unsigned>(where.line()));
  char number[16];
  std::snprintf(number, sizeof number, " [%04X = ", file_number);
  line += number;
  line += source;
  line += place;
  // One line whatever the name holds: what is not printable text is shown, not obeyed.
  std::string safe = PrintableText(line);
  safe += '\n';
  return safe;
}

void RunErrorStop(int code, const FailureReport& report, SourcePlace where) {
  RunStopHooks();  // files flushed, terminal given back, before anything is said
  LeadReport();
  std::printf("Runtime error %03d at %04X:%04X.\r\n", code % 1000,
              SourceFileNumber(where.file_name()), static_cast<unsigned>(where.line()) & 0xFFFFu);
  std::fflush(stdout);
  std::fputs(ReportLine(report, where).c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(code);
}

void KeyboardReadErrorStop(int errno_value, SourcePlace where) {
  RunErrorStop(error::kDiskReadError,
               {"read the keyboard", "", "", std::strerror(errno_value)}, where);
}

void KeyboardEndStop(SourcePlace where) {
  CtrlBreakStop(ReportLine({"read the keyboard", "", "", "the keyboard input ended"}, where));
}

}  // namespace dos
