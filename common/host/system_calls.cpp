#include "host/system_calls.hpp"

#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/random.h>

#include <cstdio>
#include <cstdlib>

namespace host {
namespace {

// The calls whose C library declarations take a variable argument list, or that the
// C library may declare as more than one function, get a fixed signature here.
int OpenFile(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int ControlFd(int fd, int command, int argument) { return ::fcntl(fd, command, argument); }
int ControlDevice(int fd, unsigned long request, void* argument) {
  return ::ioctl(fd, request, argument);
}
int ProcessControl(int option, unsigned long argument) { return ::prctl(option, argument); }
void ExitAtOnce(int code) { ::_exit(code); }
char* Environment(const char* name) { return std::getenv(name); }
pid_t StartChild(int (*become)(void*), void* stack_top, void* argument) {
  return ::clone(become, stack_top, CLONE_VM | CLONE_VFORK | SIGCHLD, argument);
}

constexpr Calls kLibc = {
// NOLINTBEGIN(bugprone-macro-parentheses): a designator, not an expression
#define HOST_CALL(entry, Wrapper, when_cut_short, kind, Result, parameters, arguments, libc) \
  .entry = libc,
// NOLINTEND(bugprone-macro-parentheses)
#include "host/system_call_list.hpp"
#undef HOST_CALL
};

}  // namespace

Calls& Table() noexcept {
  // Constant-initialized: no guard on the way to each call.
  static constinit Calls calls = kLibc;
  return calls;
}

const Calls& Libc() noexcept { return kLibc; }

void ExitNow(int code) {
  Table().exit_now(code);
  ::_exit(code);
}

}  // namespace host
