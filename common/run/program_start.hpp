// Starting a child program and waiting for it to end.
//
// The program file is a host path, found by the caller (names/program_by_name.hpp finds it by its
// DOS name): there is no search along PATH. The command tail, cut to its first 126 characters, is
// the child's one argument; the child inherits the environment and the standard files. The console
// hands the terminal back while the child runs (through the hooks it is given), and Ctrl-C then
// belongs to the child alone. The child's exit code is handed back; when it cannot be started at
// all the caller learns why, in a code and in plain words, and decides what to do with it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace run {

inline constexpr std::size_t kMaxCommandTail = 126;

struct ProgramRun {
  bool started = false;
  // Why it could not start: 2 file not found, 3 path not found (or drive not mapped),
  // 5 access denied, 8 not enough memory, 11 not a program file. 0 when it started.
  int code = 0;
  std::string reason;  // one line in plain words, naming the program and its host path
  // The child's exit code when it ended by itself; -1 when a signal ended it or it never ran.
  int exit_code = -1;
};

inline constexpr int kNoExitCode = -1;

// The child ends with this program, however this one ends: it gets SIGTERM when this program
// is gone, even by SIGKILL. A Ctrl-Break pending when it is called stops the run instead.
// `terminal` hands the terminal back while the child runs and takes it again after: the
// console's pair (console::Console::TerminalForChild) in a program that shows one, none ({})
// in one that does not.
using TerminalHook = void (*)(void* context);
struct ChildTerminal {
  TerminalHook hand_over = nullptr;
  TerminalHook take_back = nullptr;
  void* context = nullptr;  // what the two are called on: the console
};
// Starts the program file at `host_path`; `program` is its name as the caller has it, for the
// reasons it gives.
ProgramRun RunProgramFile(std::string_view program, std::string host_path,
                          std::string_view command_tail, ChildTerminal terminal);

// The answer for a program that could not be started: `code` and a reason naming it, its host
// path (when there is one) and why.
ProgramRun ProgramNotStarted(int code, std::string_view program, std::string_view host_path,
                             std::string_view why);

// For a stop hook of the caller's, which may run before or after the one RunProgramFile adds:
// ends the child that runs now, if any, as a stop does (SIGTERM, then waits for it), and says
// how the latest child ended: its exit code, or kNoExitCode when a signal ended it, when it
// never ran, or while a new one is being started. Async-signal-safe.
int EndChildForStop() noexcept;

// Forgets how the latest child ended, so that EndChildForStop says kNoExitCode until the next
// child has run: for a caller that is about to start one, whose stop must never take the
// previous child's exit code for the new one's. Async-signal-safe.
void ForgetLatestChild() noexcept;

}  // namespace run
