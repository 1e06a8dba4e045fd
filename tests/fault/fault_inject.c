// The one way the tests put faults into the programs: a preloaded library that stands between a
// program (and every program it starts, mtools included) and the C library's file, process and
// terminal calls, so that a test can count the calls a run makes and fail any one of them.
//
// Driven by the environment (nothing happens without FAULT_MODE):
//   FAULT_DIR      a directory of the test's own: the call counters live there, one per
//                  program name, shared by every process of that program (the copier starts
//                  the interpreter once per file, one after the other, so a count goes on
//                  from one interpreter run to the next). Without it each process counts its
//                  own calls, and nothing is recorded.
//   FAULT_MODE     count  every call's kind is appended to FAULT_DIR/calls.PROGRAM, a line each
//                  fail   call FAULT_CALL of FAULT_PROGRAM fails with FAULT_ERRNO (a name or a
//                         number; "short": a read or write that moves only half of its bytes;
//                         "drop": a write told as done that writes nothing)
//                  kill   at call FAULT_CALL of FAULT_PROGRAM, signal FAULT_SIGNAL goes to
//                         FAULT_TARGET (s self, p parent, g its group, L its session's
//                         leader, G the leader's group) before the call is made
//   FAULT_PROGRAM  the program's file name ("copyorder", "mtools"), or the name it was started
//                  by ("mcopy", "mformat"); every program when it is not set
//   FAULT_CALL     the call's number, from 1; "3,4,5" for several
//   FAULT_KIND     only calls of this kind ("symlink", "tcsetattr") are counted for the choice:
//                  FAULT_CALL 2 is the program's second call of it
//   FAULT_OFFSET   instead of FAULT_CALL: the first write into a regular file that covers this
//                  byte of the file
//   FAULT_AFTER    kill mode: the signal comes right after the call, a write into a regular
//                  file that took at least this many bytes, the FAULT_CALL-th such write
//   The call that was failed (or the moment of the kill) is recorded in FAULT_DIR/fired:
//   "PROGRAM NUMBER KIND ERRNO PATH", PATH the file the call was about ("-" when none).
//   Every process holds a shared lock on FAULT_DIR/alive while it lives, so that the test can
//   wait for the last one to end by taking it exclusively.
//
// Written in C: the programs carry their own C++ run time; this library brings no second one.
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdarg.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

enum Mode { kOff, kCount, kFail, kKill };
enum { kGoOn = 0, kShort = -1, kDrop = -2 };  // besides an errno: what to do with a call
enum { kMostCalls = 8 };

static struct {
  enum Mode mode;
  bool ours;               // this process is FAULT_PROGRAM
  long calls[kMostCalls];  // the numbers of the calls to fail, or FAULT_OFFSET's one
  size_t call_count;
  long offset;     // FAULT_OFFSET, or -1
  long after;      // FAULT_AFTER, or 0
  long own_count;  // the counter, without FAULT_DIR
  char kind[32];   // FAULT_KIND, or ""
  int fault;       // an errno, kShort or kDrop
  int kill_signal;
  char kill_target;  // s self, p parent, g group
  long* counter;     // shared with every process of the same program
  int log_fd;        // count mode: calls.PROGRAM
  char dir[512];
  char program[64];
  size_t fired;          // how many of the calls have been failed
  char* carried[12];     // "LD_PRELOAD=...", "FAULT_...=...": what a child started with an
  size_t carried_count;  // environment of its own gets back (see Carried)
} state = {.log_fd = -1, .kill_target = 's', .offset = -1};

// The library's own file work goes straight to the kernel, never through the wrappers.
static int RawOpen(const char* path, int flags, mode_t mode) {
  return (int)syscall(SYS_openat, AT_FDCWD, path, flags | O_CLOEXEC, mode);
}
static void RawWrite(int fd, const char* text, size_t length) {
  while (length > 0) {
    const long n = syscall(SYS_write, fd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= (size_t)n;
  }
}
static void RawClose(int fd) { syscall(SYS_close, fd); }

static int FaultByName(const char* name) {
  static const struct {
    const char* name;
    int value;
  } kNames[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EINTR", EINTR},
                {"EACCES", EACCES}, {"ENOMEM", ENOMEM}, {"EAGAIN", EAGAIN},
                {"ECHILD", ECHILD}, {"short", kShort},  {"drop", kDrop}};
  for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i)
    if (strcmp(kNames[i].name, name) == 0) return kNames[i].value;
  return atoi(name);
}

// The environment's own strings stay for the life of the process; only their addresses are kept.
static void KeepCarried(void) {
  extern char** environ;
  for (char** e = environ; e && *e; ++e) {
    if (state.carried_count == sizeof state.carried / sizeof state.carried[0]) break;
    if (strncmp(*e, "LD_PRELOAD=", 11) == 0 || strncmp(*e, "FAULT_", 6) == 0)
      state.carried[state.carried_count++] = *e;
  }
}

static void ReadChoice(void) {
  const char* program = getenv("FAULT_PROGRAM");
  const char* call = getenv("FAULT_CALL");
  const char* offset = getenv("FAULT_OFFSET");
  const char* kind = getenv("FAULT_KIND");
  if (getenv("FAULT_AFTER")) state.after = atol(getenv("FAULT_AFTER"));
  state.ours = (call || offset) && (!program || strcmp(program, state.program) == 0 ||
                                    strcmp(program, program_invocation_short_name) == 0);
  if (offset) state.offset = atol(offset);
  for (const char* at = call; at && *at && state.call_count < kMostCalls;) {
    char* end = NULL;
    state.calls[state.call_count++] = strtol(at, &end, 10);
    at = end && *end == ',' ? end + 1 : NULL;
  }
  snprintf(state.kind, sizeof state.kind, "%s", kind ? kind : "");
}

// The alive lock, the shared counter, and in count mode the log of calls.
static void OpenDirectory(const char* dir, const char* mode) {
  snprintf(state.dir, sizeof state.dir, "%s", dir);
  char path[640];
  snprintf(path, sizeof path, "%s/alive", state.dir);
  const int alive = RawOpen(path, O_RDWR | O_CREAT, 0644);
  if (alive >= 0) syscall(SYS_flock, alive, LOCK_SH);  // held until the process ends

  snprintf(path, sizeof path, "%s/count.%s", state.dir, state.program);
  const int counter_fd = RawOpen(path, O_RDWR | O_CREAT, 0644);
  if (counter_fd < 0) return;
  if (syscall(SYS_ftruncate, counter_fd, sizeof(long)) != 0) return;
  void* area = (void*)syscall(SYS_mmap, NULL, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED,
                              counter_fd, 0);
  RawClose(counter_fd);
  if (area == MAP_FAILED) return;
  state.counter = (long*)area;

  if (strcmp(mode, "count") == 0) {
    snprintf(path, sizeof path, "%s/calls.%s", state.dir, state.program);
    state.log_fd = RawOpen(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    state.mode = kCount;
  }
}

__attribute__((constructor)) static void Start(void) {
  const char* dir = getenv("FAULT_DIR");
  const char* mode = getenv("FAULT_MODE");
  if (!mode) return;
  char exe[512];
  const long n = syscall(SYS_readlink, "/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return;
  exe[n] = '\0';
  const char* base = strrchr(exe, '/');
  snprintf(state.program, sizeof state.program, "%.63s", base ? base + 1 : exe);
  KeepCarried();
  state.counter = &state.own_count;
  if (dir) OpenDirectory(dir, mode);
  ReadChoice();
  if (strcmp(mode, "fail") == 0) {
    state.mode = kFail;
    const char* e = getenv("FAULT_ERRNO");
    state.fault = e ? FaultByName(e) : EIO;
  } else if (strcmp(mode, "kill") == 0) {
    state.mode = kKill;
    const char* s = getenv("FAULT_SIGNAL");
    const char* t = getenv("FAULT_TARGET");
    state.kill_signal = s ? atoi(s) : SIGKILL;
    state.kill_target = t ? t[0] : 's';
  }
}

static void Record(long number, const char* kind, int error, const char* path, int fd) {
  if (state.dir[0] == '\0') return;
  char target[512] = "-";
  if (path) {
    snprintf(target, sizeof target, "%s", path);
  } else if (fd >= 0) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const long n = syscall(SYS_readlink, link, target, sizeof target - 1);
    if (n > 0) target[n] = '\0';
  }
  char line[800];
  const int length =
      snprintf(line, sizeof line, "%s %ld %s %d %s\n", state.program, number, kind, error, target);
  char file[640];
  snprintf(file, sizeof file, "%s/fired", state.dir);
  const int out = RawOpen(file, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (out < 0) return;
  RawWrite(out, line, length < (int)sizeof line ? (size_t)length : sizeof line - 1);
  RawClose(out);
}

// Whether this write, of `size` bytes into `fd` at `at` (-1: where the file stands), covers the
// byte FAULT_OFFSET of a regular file.
static bool CoversOffset(int fd, long at, size_t size) {
  struct stat st;
  if (fd < 0 || syscall(SYS_fstat, fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (at < 0) at = syscall(SYS_lseek, fd, 0, SEEK_CUR);
  return at >= 0 && state.offset >= at && state.offset < at + (long)size;
}

static void Kill(void) {
  // G: the terminal's process group, for a process that runs in a group of its own (mtools)
  // L: the session's leader, the program the terminal started (from mtools, whose parent
  // may be the interpreter)
  const pid_t to = state.kill_target == 'p'   ? getppid()
                   : state.kill_target == 'g' ? 0
                   : state.kill_target == 'G' ? -getsid(0)
                   : state.kill_target == 'L' ? getsid(0)
                                              : getpid();
  kill(to, state.kill_signal);
}

// What to do with this call: kGoOn, an errno to fail it with, kShort or kDrop. `size` and
// `at` are a write's, for FAULT_OFFSET; `size` above 1 lets a read or write be cut short.
static int DecideIo(const char* kind, const char* path, int fd, size_t size, long at) {
  if (state.mode == kOff || state.after > 0) return kGoOn;
  if (state.kind[0] && strcmp(state.kind, kind) != 0) return kGoOn;
  const long number = __atomic_add_fetch(state.counter, 1, __ATOMIC_SEQ_CST);
  if (state.mode == kCount) {
    if (state.log_fd >= 0) {
      char line[64];
      const int length = snprintf(line, sizeof line, "%s\n", kind);
      RawWrite(state.log_fd, line, (size_t)length);
    }
    return kGoOn;
  }
  if (!state.ours) return kGoOn;
  if (state.offset >= 0) {
    if (state.fired || strcmp(kind, "write") != 0 || !CoversOffset(fd, at, size)) return kGoOn;
  } else {
    bool chosen = false;
    for (size_t i = 0; i < state.call_count; ++i) chosen = chosen || state.calls[i] == number;
    if (!chosen || state.fired == state.call_count) return kGoOn;
  }
  if (state.mode == kKill) {
    ++state.fired;
    Record(number, kind, state.kill_signal, path, fd);
    Kill();
    return kGoOn;
  }
  if (state.fault == kShort && size <= 1) return kGoOn;
  if (state.fault == kDrop && strcmp(kind, "write") != 0 && strcmp(kind, "pwrite") != 0)
    return kGoOn;
  ++state.fired;
  Record(number, kind, state.fault < 0 ? -1 : state.fault, path, fd);
  return state.fault;
}
// FAULT_AFTER: a write that took `moved` bytes into `fd` has just been made.
static void AfterWrite(const char* kind, int fd, ssize_t moved) {
  struct stat st;
  if (state.after <= 0 || !state.ours || state.mode != kKill || moved < state.after ||
      strcmp(kind, "write") != 0 || syscall(SYS_fstat, fd, &st) != 0 || !S_ISREG(st.st_mode))
    return;
  const long number = __atomic_add_fetch(state.counter, 1, __ATOMIC_SEQ_CST);
  if (state.fired > 0 || state.call_count == 0 || number != state.calls[0]) return;
  ++state.fired;
  Record(number, kind, state.kill_signal, NULL, fd);
  Kill();
}
static int Decide(const char* kind, const char* path, int fd) {
  return DecideIo(kind, path, fd, 0, -1);
}

#define NEXT(name)                      \
  static __typeof__(&name) real = NULL; \
  if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, #name)

// A call that a fault fails as a whole: `failed` is what it returns then, errno the fault.
// `path` and `fd` name what the call is about, for the record.
#define FAILS_WHOLE(Result, name, kind, failed, path, fd, parameters, arguments) \
  Result name parameters {                                                       \
    NEXT(name);                                                                  \
    const int fault = Decide(kind, path, fd);                                    \
    if (fault) return errno = fault, failed;                                     \
    return real arguments;                                                       \
  }

// A call that ends its object whether it fails or not (a close): made, then failed.
#define ENDS_ALL_THE_SAME(name, kind, fd, parameters, arguments) \
  int name parameters {                                          \
    NEXT(name);                                                  \
    const int fault = Decide(kind, NULL, fd);                    \
    const int result = real arguments;                           \
    if (fault) return errno = fault, -1;                         \
    return result;                                               \
  }

// Whether a read or write is made (with `count` cut to half for a short one); when it is not,
// `result` is what it gives back.
static bool GoesOn(int fault, size_t* count, ssize_t* result) {
  if (fault == kShort) *count /= 2;
  if (fault == kShort || fault == kGoOn) return true;
  *result = fault == kDrop ? (ssize_t)*count : -1;
  if (fault != kDrop) errno = fault;
  return false;
}

// The opens take a mode only with O_CREAT or O_TMPFILE, as a variable argument.
static bool TakesMode(int flags) {
  return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE;
}
#define OPENS(name, kind, dir_parameter, dir_argument)       \
  int name(dir_parameter const char* path, int flags, ...) { \
    mode_t mode = 0;                                         \
    if (TakesMode(flags)) {                                  \
      va_list args;                                          \
      va_start(args, flags);                                 \
      mode = (mode_t)va_arg(args, int);                      \
      va_end(args);                                          \
    }                                                        \
    NEXT(name);                                              \
    const int fault = Decide(kind, path, -1);                \
    if (fault) return errno = fault, -1;                     \
    return real(dir_argument path, flags, mode);             \
  }
OPENS(open, "open", , )
OPENS(open64, "open", , )
#define AT_DIR_PARAMETER int dirfd,
#define AT_DIR_ARGUMENT dirfd,
OPENS(openat, "openat", AT_DIR_PARAMETER, AT_DIR_ARGUMENT)
FAILS_WHOLE(int, mkostemp, "mkostemp", -1, templ, -1, (char* templ, int flags), (templ, flags))
FAILS_WHOLE(int, mkstemp, "mkstemp", -1, templ, -1, (char* templ), (templ))

// A read or write of `count` bytes, made at `at` (-1: where the file stands).
#define MOVES_BYTES(name, kind, fd, at, parameters, arguments)                        \
  ssize_t name parameters {                                                           \
    NEXT(name);                                                                       \
    ssize_t result = -1;                                                              \
    if (!GoesOn(DecideIo(kind, NULL, fd, count, at), &count, &result)) return result; \
    result = real arguments;                                                          \
    AfterWrite(kind, fd, result);                                                     \
    return result;                                                                    \
  }
MOVES_BYTES(read, "read", fd, -1, (int fd, void* buffer, size_t count), (fd, buffer, count))
MOVES_BYTES(pread, "pread", fd, offset, (int fd, void* buffer, size_t count, off_t offset),
            (fd, buffer, count, offset))
MOVES_BYTES(write, "write", fd, -1, (int fd, const void* buffer, size_t count), (fd, buffer, count))
MOVES_BYTES(pwrite, "pwrite", fd, offset, (int fd, const void* buffer, size_t count, off_t offset),
            (fd, buffer, count, offset))
MOVES_BYTES(copy_file_range, "copy_file_range", out, -1,
            (int in, off_t* in_offset, int out, off_t* out_offset, size_t count, unsigned flags),
            (in, in_offset, out, out_offset, count, flags))
// A failed close has closed the descriptor all the same, as the kernel's does.
ENDS_ALL_THE_SAME(close, "close", fd, (int fd), (fd))
FAILS_WHOLE(int, fsync, "fsync", -1, NULL, fd, (int fd), (fd))
FAILS_WHOLE(int, fdatasync, "fdatasync", -1, NULL, fd, (int fd), (fd))
FAILS_WHOLE(int, ftruncate, "ftruncate", -1, NULL, fd, (int fd, off_t length), (fd, length))
FAILS_WHOLE(off_t, lseek, "lseek", -1, NULL, fd, (int fd, off_t offset, int whence),
            (fd, offset, whence))

FAILS_WHOLE(int, fstat, "fstat", -1, NULL, fd, (int fd, struct stat* st), (fd, st))
FAILS_WHOLE(int, stat, "stat", -1, path, -1, (const char* path, struct stat* st), (path, st))
FAILS_WHOLE(int, lstat, "lstat", -1, path, -1, (const char* path, struct stat* st), (path, st))
FAILS_WHOLE(int, fstatat, "fstatat", -1, path, -1,
            (int dirfd, const char* path, struct stat* st, int flags), (dirfd, path, st, flags))
FAILS_WHOLE(int, statx, "statx", -1, path, -1,
            (int dirfd, const char* path, int flags, unsigned mask, struct statx* st),
            (dirfd, path, flags, mask, st))
FAILS_WHOLE(int, access, "access", -1, path, -1, (const char* path, int how), (path, how))
FAILS_WHOLE(int, faccessat, "faccessat", -1, path, -1,
            (int dirfd, const char* path, int how, int flags), (dirfd, path, how, flags))

FAILS_WHOLE(DIR*, opendir, "opendir", NULL, path, -1, (const char* path), (path))
FAILS_WHOLE(DIR*, fdopendir, "fdopendir", NULL, NULL, fd, (int fd), (fd))
FAILS_WHOLE(struct dirent*, readdir, "readdir", NULL, NULL, dirfd(handle), (DIR * handle), (handle))
FAILS_WHOLE(struct dirent64*, readdir64, "readdir", NULL, NULL, dirfd(handle), (DIR * handle),
            (handle))
ENDS_ALL_THE_SAME(closedir, "closedir", dirfd(handle), (DIR * handle), (handle))

FAILS_WHOLE(int, rename, "rename", -1, to, -1, (const char* from, const char* to), (from, to))
FAILS_WHOLE(int, renameat, "renameat", -1, to, -1,
            (int from_dir, const char* from, int to_dir, const char* to),
            (from_dir, from, to_dir, to))
FAILS_WHOLE(int, renameat2, "renameat2", -1, to, -1,
            (int from_dir, const char* from, int to_dir, const char* to, unsigned flags),
            (from_dir, from, to_dir, to, flags))
FAILS_WHOLE(int, unlink, "unlink", -1, path, -1, (const char* path), (path))
FAILS_WHOLE(int, unlinkat, "unlinkat", -1, path, -1, (int dirfd, const char* path, int flags),
            (dirfd, path, flags))
FAILS_WHOLE(int, link, "link", -1, to, -1, (const char* from, const char* to), (from, to))
FAILS_WHOLE(int, linkat, "linkat", -1, to, -1,
            (int from_dir, const char* from, int to_dir, const char* to, int flags),
            (from_dir, from, to_dir, to, flags))
FAILS_WHOLE(int, symlink, "symlink", -1, path, -1, (const char* target, const char* path),
            (target, path))
FAILS_WHOLE(int, fchmod, "fchmod", -1, NULL, fd, (int fd, mode_t mode), (fd, mode))
FAILS_WHOLE(int, futimens, "futimens", -1, NULL, fd, (int fd, const struct timespec times[2]),
            (fd, times))
FAILS_WHOLE(int, utimes, "utimes", -1, path, -1, (const char* path, const struct timeval t[2]),
            (path, t))
FAILS_WHOLE(int, flock, "flock", -1, NULL, fd, (int fd, int operation), (fd, operation))
FAILS_WHOLE(int, dup2, "dup2", -1, NULL, from, (int from, int to), (from, to))
FAILS_WHOLE(int, dup3, "dup3", -1, NULL, from, (int from, int to, int flags), (from, to, flags))
FAILS_WHOLE(void*, mmap, "mmap", MAP_FAILED, NULL, fd,
            (void* address, size_t length, int protection, int flags, int fd, off_t offset),
            (address, length, protection, flags, fd, offset))

// The calls with a variable argument: one word more, passed on as it came.
#define TAKES_A_WORD(name, Request)            \
  int name(int fd, Request request, ...) {     \
    va_list args;                              \
    va_start(args, request);                   \
    void* argument = va_arg(args, void*);      \
    va_end(args);                              \
    NEXT(name);                                \
    const int fault = Decide(#name, NULL, fd); \
    if (fault) return errno = fault, -1;       \
    return real(fd, request, argument);        \
  }
TAKES_A_WORD(fcntl, int)
TAKES_A_WORD(ioctl, unsigned long)

// A program that starts another with an environment of its own making (the volume layer
// starts mtools so) would leave the library behind: the child's environment gets the
// library's own variables back, so that its calls are counted, failed or signalled as well.
// Built on the stack from what Start kept: an exec from a child that shares its parent's
// memory must not allocate.
enum { kCarriedMost = 512 };
static char* const* Carried(char* const envp[], char** into) {
  if (state.carried_count == 0 || !envp) return envp;
  size_t n = 0;
  for (; envp[n]; ++n) {
    if (strncmp(envp[n], "FAULT_MODE=", 11) == 0) return envp;  // it has them already
    if (n + state.carried_count + 1 >= kCarriedMost) return envp;
  }
  for (size_t i = 0; i < n; ++i) into[i] = envp[i];
  for (size_t i = 0; i < state.carried_count; ++i) into[n + i] = state.carried[i];
  into[n + state.carried_count] = NULL;
  return into;
}

// A spawn gives its error back as its result.
#define SPAWNS(name, file)                                                                \
  int name(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,       \
           const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) { \
    NEXT(name);                                                                           \
    const int fault = Decide(#name, file, -1);                                            \
    if (fault) return fault;                                                              \
    char* env[kCarriedMost];                                                              \
    return real(pid, file, actions, attributes, argv, Carried(envp, env));                \
  }
SPAWNS(posix_spawn, path)
SPAWNS(posix_spawnp, file)
int execve(const char* path, char* const argv[], char* const envp[]) {
  NEXT(execve);
  char* env[kCarriedMost];
  return real(path, argv, Carried(envp, env));
}
FAILS_WHOLE(pid_t, waitpid, "waitpid", -1, NULL, -1, (pid_t pid, int* status, int options),
            (pid, status, options))

FAILS_WHOLE(int, tcsetattr, "tcsetattr", -1, NULL, fd,
            (int fd, int when, const struct termios* mode), (fd, when, mode))
FAILS_WHOLE(int, tcgetattr, "tcgetattr", -1, NULL, fd, (int fd, struct termios* mode), (fd, mode))
FAILS_WHOLE(int, poll, "poll", -1, NULL, -1, (struct pollfd * fds, nfds_t count, int timeout),
            (fds, count, timeout))
FAILS_WHOLE(int, ppoll, "ppoll", -1, NULL, -1,
            (struct pollfd * fds, nfds_t count, const struct timespec* timeout,
             const sigset_t* mask),
            (fds, count, timeout, mask))
FAILS_WHOLE(int, nanosleep, "nanosleep", -1, NULL, -1,
            (const struct timespec* duration, struct timespec* left), (duration, left))

// mtools is built against the C library's older entry points: the 64-bit seek and the status
// calls with a version word, the checked read and open. Each is counted as the call it stands
// for.
FAILS_WHOLE(off64_t, lseek64, "lseek", -1, NULL, fd, (int fd, off64_t offset, int whence),
            (fd, offset, whence))
FAILS_WHOLE(int, __fxstat64, "fstat", -1, NULL, fd, (int version, int fd, struct stat64* st),
            (version, fd, st))
FAILS_WHOLE(int, __xstat64, "stat", -1, path, -1,
            (int version, const char* path, struct stat64* st), (version, path, st))
FAILS_WHOLE(int, __xstat, "stat", -1, path, -1, (int version, const char* path, struct stat* st),
            (version, path, st))
FAILS_WHOLE(int, __lxstat64, "lstat", -1, path, -1,
            (int version, const char* path, struct stat64* st), (version, path, st))
FAILS_WHOLE(int, __open_2, "open", -1, path, -1, (const char* path, int flags), (path, flags))
MOVES_BYTES(__read_chk, "read", fd, -1, (int fd, void* buffer, size_t count, size_t size),
            (fd, buffer, count, size))
