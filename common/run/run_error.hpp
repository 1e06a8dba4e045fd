// The run-time error stop: "Runtime error NNN at SSSS:OOOO." on standard output, exit code NNN,
// and one line in plain words on standard error saying what failed and why.
//
// The place SSSS:OOOO is the source file and line of the failed operation: SSSS is a 16-bit
// hash of the source file's base name (SourceFileNumber below, printed in the stderr line too)
// and OOOO the line number, both in upper-case hex.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include "base/source_place.hpp"
#include "run/stop.hpp"

namespace run {

// Codes of the operating system and of the run time that the programs can stop with.
namespace error {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kFileNotAssigned = 102;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kFileNotOpenForInput = 104;
inline constexpr int kFileNotOpenForOutput = 105;
inline constexpr int kInvalidNumber = 106;
}  // namespace error

// What failed, for the line on standard error. Any field may be empty.
struct FailureReport {
  std::string_view operation;  // "open for reading", "create", "read", ...
  std::string_view name;       // the name as the program gave it
  std::string_view host_path;  // what the name resolved to on this host
  std::string_view reason;     // the system's reason, or ours
};

// FNV-1a over the base name, folded to 16 bits: stable across builds and machines.
constexpr std::uint16_t SourceFileNumber(std::string_view file_name) {
  const auto slash = file_name.find_last_of('/');
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (char c : file_name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

// Maps an errno value of a failed call to the code the programs stop with.
// `parent_missing` tells ENOENT on a missing directory (3) from one on the file itself (2).
int ErrorCodeFromErrno(int errno_value, bool parent_missing = false, bool writing = false);

// The line on standard error that says what failed, where, and why (with its line end).
std::string ReportLine(const FailureReport& report, base::SourcePlace where);

// The end of the keyboard input stops the program as Ctrl-Break does, and the line on
// standard error names the place that was reading it.
[[noreturn]] void KeyboardEndStop(base::SourcePlace where);

// A read of the keyboard that failed: no part of the answer is taken, and the run-time error
// stop (100) names the error. Never told as the end of the input.
[[noreturn]] void KeyboardReadErrorStop(int errno_value,
                                        base::SourcePlace where = base::SourcePlace::current());

// The report line without its place (what ReportLine says before " [SSSS = "), made printable.
std::string ReportHead(const FailureReport& report);

// Flushes every file, gives the terminal back, reports and exits with `code`.
[[noreturn]] void RunErrorStop(int code, const FailureReport& report,
                               base::SourcePlace where = base::SourcePlace::current());

}  // namespace run
