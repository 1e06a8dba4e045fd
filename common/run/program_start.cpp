#include "run/program_start.hpp"

#include <fcntl.h>
#include <sanitizer/asan_interface.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "host/interrupted_call.hpp"
#include "host/system_calls.hpp"
#include "run/run_error.hpp"
#include "run/stop.hpp"
#include "run/stops_held.hpp"

namespace run {
namespace {

constexpr int kNotEnoughMemory = 8;
constexpr int kInvalidFormat = 11;

int CodeForStartError(int errno_value) {
  switch (errno_value) {
    case ENOEXEC: return kInvalidFormat;
    case ENOMEM:
    case EAGAIN:
    case E2BIG: return kNotEnoughMemory;
    default: return ErrorCodeFromErrno(errno_value);
  }
}

// The child that runs now, for the stop hook: a program stopped by SIGTERM or SIGHUP while
// its child copies must not leave the child to finish on its own (a file would arrive on the
// floppy after its list was closed without it). The child is told to stop too, and waited for.
volatile pid_t running_child = 0;
// How the latest child ended: its exit code, or kNoExitCode while it runs, when a signal
// ended it, or when it never ran.
volatile std::sig_atomic_t latest_exit_code = kNoExitCode;
bool child_hook_added = false;

void EndChildAtStop() { (void)EndChildForStop(); }

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : kNoExitCode; }

// What the child needs to become the program, on the parent's side of the start.
struct ChildStart {
  const char* path;
  char* const* argv;
  pid_t parent;
  int report_fd;
};

// The child's side of the start, between the clone and the exec. It shares this program's
// memory (the parent waits meanwhile) and runs on a stack of its own: bare system calls only
// (host::signal_safe), nothing that writes what the parent keeps.
[[noreturn]] void BecomeProgram(const char* path, char* const argv[], pid_t parent, int report_fd) {
  namespace safe = host::signal_safe;
  // The child starts with the signals as the system gives them, whatever this program
  // caught or ignored; the mask held over the clone is dropped only just before the exec.
  struct sigaction system_default {};
  system_default.sa_handler = SIG_DFL;
  sigemptyset(&system_default.sa_mask);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number)
    safe::Sigaction(signal_number, &system_default, nullptr);
  // It ends with this program, however this one ends (SIGKILL included): a copy it went on
  // with alone would arrive on the floppy unlisted. A parent already gone before the death
  // signal was asked for would never send it.
  safe::Prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (safe::Getppid() != parent) safe::ExitNow(127);
  // Only the three standard files reach the program (and the report, closed by the exec).
  if (report_fd > 3) safe::CloseRange(3, static_cast<unsigned>(report_fd) - 1, 0);
  safe::CloseRange(static_cast<unsigned>(report_fd) + 1, ~0U, 0);
  sigset_t none;
  sigemptyset(&none);
  safe::Sigprocmask(SIG_SETMASK, &none, nullptr);
  safe::Execve(path, argv, environ);
  const int failed = errno;
  [[maybe_unused]] const ssize_t put = safe::Write(report_fd, &failed, sizeof failed);
  // No coverage flush here (coverage_flush.hpp): what this child ran is counted in the memory
  // it shares with this program, which writes the counts when it ends.
  safe::ExitNow(127);
}

int RunChild(void* start) {
  const auto* child = static_cast<const ChildStart*>(start);
  BecomeProgram(child->path, child->argv, child->parent, child->report_fd);
}

// Starts the program and notes it as the running child: 0, or the errno that kept it from
// starting.
int StartChild(const char* path, char* const argv[], pid_t& child) {
  int report[2];
  if (host::Pipe2(report, O_CLOEXEC) != 0) return errno;
  const pid_t parent = host::Getpid();
  int fork_error = 0;
  // The child's stack: the child runs in this program's memory until its exec, so it neither
  // copies this program's page tables nor makes each page this program writes next a copy.
  // This call waits meanwhile (the start shares memory as a vfork does), so the stack, like
  // `start` below, is its own.
  alignas(64) char child_stack[64 * 1024];
  {
    // No handler of this program may run in the child, and the stop hook knows of every
    // child that was started.
    sigset_t all, previous;
    sigfillset(&all);
    host::Sigprocmask(SIG_BLOCK, &all, &previous);
    latest_exit_code = kNoExitCode;
    ChildStart start{path, argv, parent, report[1]};
    child = host::StartSharing(RunChild, child_stack + sizeof child_stack, &start);
    // Under AddressSanitizer the child's frames marked parts of its stack as guard areas
    // that no return unmarked (the exec ended it): this frame's memory is whole again. A
    // no-op in a build without it.
    ASAN_UNPOISON_MEMORY_REGION(child_stack, sizeof child_stack);
    fork_error = child < 0 ? errno : 0;
    if (child > 0) running_child = child;
    host::Sigprocmask(SIG_SETMASK, &previous, nullptr);
  }
  host::Close(report[1]);
  if (child < 0) {
    host::Close(report[0]);
    return fork_error;
  }
  int exec_error = 0;
  ssize_t got;
  while ((got = host::Read(report[0], &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {}
  host::Close(report[0]);
  if (got != static_cast<ssize_t>(sizeof exec_error)) return 0;  // the exec closed the report
  const StopsHeld held;
  int status = 0;
  while (host::Waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  running_child = 0;
  return exec_error;
}

// Waits for the child to end and takes its exit code. The child is looked at before it is
// reaped, and reaped with the stops held, so the stop hook never waits for a child that is
// gone (or for another process that got its number).
int WaitForChild(pid_t child, std::string_view program, const std::string& path) {
  siginfo_t info{};
  if (host::RetryInterrupted([&] {
        return host::Waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
      }) < 0) {
    // What the child did is not known: neither a success nor a failure may be told. The
    // stop ends the child (its hook), gives the terminal back and names the failure.
    const int failure = errno;
    RunErrorStop(ErrorCodeFromErrno(failure),
                 {"wait for the program", program, path, std::strerror(failure)});
  }
  const StopsHeld held;
  int status = 0;
  while (host::Waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  latest_exit_code = ExitCodeOf(status);
  running_child = 0;
  return latest_exit_code;
}

}  // namespace

ProgramRun ProgramNotStarted(int code, std::string_view program, std::string_view host_path,
                             std::string_view why) {
  ProgramRun run;
  run.code = code;
  run.reason.assign(program);
  run.reason += ": cannot start the program: ";
  run.reason += why;
  if (!host_path.empty()) {
    run.reason += " (";
    run.reason += host_path;
    run.reason += ")";
  }
  return run;
}

int EndChildForStop() noexcept {
  const pid_t child = running_child;
  if (child > 0) {
    host::Kill(child, SIGTERM);
    int status = 0;
    while (host::Waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    latest_exit_code = ExitCodeOf(status);
    running_child = 0;
  }
  return latest_exit_code;
}

void ForgetLatestChild() noexcept {
  if (running_child == 0) latest_exit_code = kNoExitCode;
}

ProgramRun RunProgramFile(std::string_view program, std::string path, std::string_view command_tail,
                          ChildTerminal terminal) {
  // Starting a program is an operation like any other: a Ctrl-Break typed before it stops
  // the run first, so nothing is started that this program would not see to its end.
  CheckCtrlBreak();
  std::string tail(command_tail.substr(0, std::min(command_tail.size(), kMaxCommandTail)));
  char* argv[] = {path.data(), tail.data(), nullptr};

  // While the child runs, Ctrl-C is the child's business: this program takes it up again
  // only when the child has ended.
  struct sigaction ignore {
  }, previous_interrupt{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  std::fflush(nullptr);
  if (terminal.hand_over != nullptr) terminal.hand_over(terminal.context);
  host::Sigaction(SIGINT, &ignore, &previous_interrupt);

  if (!child_hook_added) {
    AddStopHook(EndChildAtStop);
    child_hook_added = true;
    // Only a child whose end is not ignored can be waited for: a parent that ignored SIGCHLD
    // would leave its ignoring to this program, and every wait would then fail, without the
    // child's exit code.
    struct sigaction child_end {};
    child_end.sa_handler = SIG_DFL;
    sigemptyset(&child_end.sa_mask);
    host::Sigaction(SIGCHLD, &child_end, nullptr);
  }
  pid_t child = -1;
  const int failed = StartChild(path.c_str(), argv, child);
  const int exit_code = failed == 0 ? WaitForChild(child, program, path) : kNoExitCode;

  host::Sigaction(SIGINT, &previous_interrupt, nullptr);
  if (terminal.take_back != nullptr) terminal.take_back(terminal.context);

  if (failed != 0)
    return ProgramNotStarted(CodeForStartError(failed), program, path, std::strerror(failed));
  ProgramRun run;
  run.started = true;
  run.exit_code = exit_code;
  return run;
}

}  // namespace run
