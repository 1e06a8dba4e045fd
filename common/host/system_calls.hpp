// The one seam to the operating system. Every call the layer and the programs make to the
// kernel, the C library's directory reading, the environment and the clock goes through one
// table of plain function pointers whose defaults are the C library's own. A test replaces
// single entries (a write that fails with ENOSPC, a read cut short, an EINTR on the third
// call) for as long as a ScopedOverride lives, and so reaches the error paths in the process
// itself, as an ordinary user.
//
// The calls, their defaults and their wrappers are one list (system_call_list.hpp). The table
// is used from one thread. Not every default is safe in a signal handler: the list marks the
// bare system calls, which are, and the C library's own work (the directory stream, the
// environment, the time zone, a temporary name, a spawn), which is not; a handler and the
// child between its start and its exec call host::signal_safe, which holds only the former.
//
// A call that a signal cuts short (EINTR) is made again here, for every caller: a window's
// resize, a child's end or a FUSE or network file system's own signal is no failure of a stat
// or a rename. Only the calls that wait for as long as someone else likes, or that must never be
// made twice, give EINTR to their caller: read, write and copy_file_range (a pipe, a terminal:
// the caller looks for a Ctrl-C before it goes on), poll, ppoll and nanosleep (a wait that
// Ctrl-C ends), a waiting flock, and close (the descriptor is gone either way).
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "host/interrupted_call.hpp"

namespace host {

// The table: one entry for each call of the list.
struct Calls {
// NOLINTBEGIN(bugprone-macro-parentheses): a type and a parameter list, not an expression
#define HOST_CALL(entry, Wrapper, when_cut_short, kind, Result, parameters, arguments, libc) \
  Result(*entry) parameters;
// NOLINTEND(bugprone-macro-parentheses)
#include "host/system_call_list.hpp"
#undef HOST_CALL
};

// The table in use. Its entries start as the C library's calls.
Calls& Table() noexcept;

// The C library's calls, for an override that passes most calls on.
const Calls& Libc() noexcept;

// Puts the table back as it was when this was made, whatever was changed in between.
class ScopedOverride {
 public:
  ScopedOverride() noexcept : saved_(Table()) {}
  ~ScopedOverride() { Table() = saved_; }
  ScopedOverride(const ScopedOverride&) = delete;
  ScopedOverride& operator=(const ScopedOverride&) = delete;

  Calls& calls() noexcept { return Table(); }

 private:
  Calls saved_;
};

// The wrappers that the list generates: a call that a signal cuts short is made again
// (retry), or its EINTR goes to the caller (give_back).
#define HOST_WRAPPER_retry(entry, Wrapper, Result, parameters, arguments)   \
  inline Result Wrapper parameters {                                        \
    return host::RetryInterrupted([&] { return Table().entry arguments; }); \
  }
#define HOST_WRAPPER_give_back(entry, Wrapper, Result, parameters, arguments) \
  inline Result Wrapper parameters { return Table().entry arguments; }
#define HOST_WRAPPER_own(entry, Wrapper, Result, parameters, arguments)
#define HOST_CALL(entry, Wrapper, when_cut_short, kind, Result, parameters, arguments, libc) \
  HOST_WRAPPER_##when_cut_short(entry, Wrapper, Result, parameters, arguments)
#include "host/system_call_list.hpp"
#undef HOST_CALL
#undef HOST_WRAPPER_retry
#undef HOST_WRAPPER_give_back
#undef HOST_WRAPPER_own

// The wrappers written out.
inline int Open(const char* path, int flags, mode_t mode = 0) {
  return RetryInterrupted([&] { return Table().open(path, flags, mode); });
}
inline int Fcntl(int fd, int command, int argument = 0) {
  return RetryInterrupted([&] { return Table().fcntl(fd, command, argument); });
}
// A lock that waits gives EINTR back, for its caller to end the wait at Ctrl-C: only one that
// does not wait (LOCK_NB, LOCK_UN) is made again.
inline int Flock(int fd, int operation) {
  if ((operation & (LOCK_NB | LOCK_UN)) == 0) return Table().flock(fd, operation);
  return RetryInterrupted([&] { return Table().flock(fd, operation); });
}
// A try cut short may have filled in the template's six X: they are put back for the next.
inline int Mkostemp(char* name_template, int flags) {
  const std::size_t length = std::strlen(name_template);
  for (;;) {
    const int fd = Table().mkostemp(name_template, flags);
    if (fd >= 0 || errno != EINTR || length < 6) return fd;
    std::memset(name_template + length - 6, 'X', 6);
  }
}
// The end of the listing is a null pointer too, with errno as it was: so errno starts at 0.
inline struct dirent* Readdir(DIR* directory) {
  return RetryInterrupted([&] {
    errno = 0;
    return Table().readdir(directory);
  });
}
// Ends the process at once: no exit handlers, no stdio flush (_exit). Should an override
// return, the process still ends here.
[[noreturn]] void ExitNow(int code);
// 0 is "no terminal" and a failure alike: errno tells them apart, so it starts at 0.
inline bool Isatty(int fd) {
  for (;;) {
    errno = 0;
    if (Table().isatty(fd) == 1) return true;
    if (errno != EINTR) return false;
  }
}
inline const char* Getenv(const char* name) { return Table().getenv(name); }
inline time_t Time() { return Table().time(nullptr); }

// The wrappers of the bare system calls alone, for the code that runs in a signal handler or
// in the child between its start and its exec: a call of C library work there does not build.
namespace signal_safe {
#define HOST_SAFE_bare(Wrapper) using host::Wrapper;
#define HOST_SAFE_libc(Wrapper)
#define HOST_CALL(entry, Wrapper, when_cut_short, kind, Result, parameters, arguments, libc) \
  HOST_SAFE_##kind(Wrapper)
#include "host/system_call_list.hpp"
#undef HOST_CALL
#undef HOST_SAFE_bare
#undef HOST_SAFE_libc
}  // namespace signal_safe

}  // namespace host
