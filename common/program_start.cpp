#include "program_start.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "dos_names.hpp"
#include "interrupted_call.hpp"
#include "run_error.hpp"
#include "stop.hpp"

extern char** environ;

namespace dos {
namespace {

TerminalHook hand_over_terminal = nullptr;
TerminalHook take_back_terminal = nullptr;

constexpr int kNotEnoughMemory = 8;
constexpr int kInvalidFormat = 11;

ProgramRun NotStarted(int code, std::string_view program, std::string_view host_path,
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

int CodeForSpawnError(int errno_value) {
  switch (errno_value) {
    case ENOEXEC: return kInvalidFormat;
    case ENOMEM:
    case EAGAIN:
    case E2BIG: return kNotEnoughMemory;
    default: return ErrorCodeFromErrno(errno_value);
  }
}

// The child starts with the signals as the system gives them, whatever this program caught,
// ignored or blocked.
bool PrepareAttributes(posix_spawnattr_t& attributes) {
  if (posix_spawnattr_init(&attributes) != 0) return false;
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal_number : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGCHLD})
    sigaddset(&defaults, signal_number);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  return true;
}

// Only the three standard files reach the child.
void PrepareFiles(posix_spawn_file_actions_t& actions) {
  posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
}

// The child that runs now, for the stop hook: a program stopped by SIGTERM or SIGHUP while
// its child copies must not leave the child to finish on its own (a file would arrive on the
// floppy after its list was closed without it). The child is told to stop too, and waited for.
volatile pid_t running_child = 0;
bool child_hook_added = false;

void EndChildAtStop() {
  const pid_t child = running_child;
  if (child <= 0) return;
  ::kill(child, SIGTERM);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  running_child = 0;
}

// Blocks SIGTERM and SIGHUP while the child starts, so that the stop hook knows of every
// child that was started.
class StopsHeldAtStart {
 public:
  StopsHeldAtStart() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    sigprocmask(SIG_BLOCK, &stops, &previous_);
  }
  ~StopsHeldAtStart() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  StopsHeldAtStart(const StopsHeldAtStart&) = delete;
  StopsHeldAtStart& operator=(const StopsHeldAtStart&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

void SetChildTerminalHooks(TerminalHook hand_over, TerminalHook take_back) {
  hand_over_terminal = hand_over;
  take_back_terminal = take_back;
}

ProgramRun RunProgram(std::string_view program, std::string_view command_tail) {
  const HostName resolved = ResolveDosName(program);
  if (resolved.missing == 3) return NotStarted(error::kPathNotFound, program, resolved.path,
                                               resolved.reason);
  if (resolved.missing == 2)
    return NotStarted(error::kFileNotFound, program, resolved.path, "no such file");

  std::string path = resolved.path;
  std::string tail(command_tail.substr(0, std::min(command_tail.size(), kMaxCommandTail)));
  char* argv[] = {path.data(), tail.data(), nullptr};

  posix_spawnattr_t attributes;
  if (!PrepareAttributes(attributes))
    return NotStarted(kNotEnoughMemory, program, path, "no room for the start-up data");
  posix_spawn_file_actions_t actions;
  PrepareFiles(actions);

  // While the child runs, Ctrl-C is the child's business: this program takes it up again
  // only when the child has ended.
  struct sigaction ignore {}, previous_interrupt {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  std::fflush(nullptr);
  if (hand_over_terminal != nullptr) hand_over_terminal();
  sigaction(SIGINT, &ignore, &previous_interrupt);

  if (!child_hook_added) {
    AddStopHook(EndChildAtStop);
    child_hook_added = true;
    // Only a child whose end is not ignored can be waited for: a parent that ignored SIGCHLD
    // would leave its ignoring to this program, and every wait would then fail, without the
    // child's exit code.
    struct sigaction child_end {};
    child_end.sa_handler = SIG_DFL;
    sigemptyset(&child_end.sa_mask);
    sigaction(SIGCHLD, &child_end, nullptr);
  }
  pid_t child = -1;
  int failed = 0;
  {
    const StopsHeldAtStart held;
    failed = posix_spawn(&child, path.c_str(), &actions, &attributes, argv, environ);
    if (failed == 0) running_child = child;
  }
  int exit_code = -1;
  if (failed == 0) {
    int status = 0;
    if (RetryInterrupted([&] { return ::waitpid(child, &status, 0); }) < 0) {
      // What the child did is not known: neither a success nor a failure may be told. The
      // stop ends the child (its hook), gives the terminal back and names the failure.
      const int failure = errno;
      RunErrorStop(ErrorCodeFromErrno(failure),
                   {"wait for the program", program, path, std::strerror(failure)});
    }
    running_child = 0;
    if (WIFEXITED(status)) exit_code = WEXITSTATUS(status);
  }

  sigaction(SIGINT, &previous_interrupt, nullptr);
  if (take_back_terminal != nullptr) take_back_terminal();
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);

  if (failed != 0) return NotStarted(CodeForSpawnError(failed), program, path,
                                     std::strerror(failed));
  ProgramRun run;
  run.started = true;
  run.exit_code = exit_code;
  return run;
}

}  // namespace dos
