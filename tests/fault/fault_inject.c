// A preloaded library that stands between a program and the C library's file, process and
// terminal calls, so that a test can count the calls a run makes and fail any one of them.
//
// Driven by the environment (nothing happens without FAULT_DIR):
//   FAULT_DIR      a directory of the test's own: the call counters live there, one per
//                  program name, shared by every process of that program (the copier starts
//                  the interpreter once per file, one after the other, so a count goes on
//                  from one interpreter run to the next)
//   FAULT_MODE     count  every call's kind is appended to FAULT_DIR/calls.PROGRAM, a line each
//                  fail   call FAULT_CALL of FAULT_PROGRAM fails with FAULT_ERRNO (a number, or
//                         "short": a read or write that moves only half of its bytes)
//                  kill   at call FAULT_CALL of FAULT_PROGRAM, signal FAULT_SIGNAL goes to
//                         FAULT_TARGET (s self, p parent, g its group, L its session's
//                         leader, G the leader's group) before the call is made
//   The call that was failed (or the moment of the kill) is recorded in FAULT_DIR/fired:
//   "PROGRAM NUMBER KIND ERRNO PATH", PATH the file the call was about ("-" when none).
//   Every process holds a shared lock on FAULT_DIR/alive while it lives, so that the test can
//   wait for the last one to end by taking it exclusively.
//
// Written in C: the programs carry their own C++ run time, and this library must not bring
// a second one.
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

static struct {
  enum Mode mode;
  bool ours;           // this process is FAULT_PROGRAM
  long target_call;
  int fault_errno;     // 0 with short_io
  bool short_io;
  int kill_signal;
  char kill_target;    // s self, p parent, g group
  long* counter;       // shared with every process of the same program
  int log_fd;          // count mode: calls.PROGRAM
  char dir[512];
  char program[64];
  bool fired;
  char* carried[12];   // "LD_PRELOAD=...", "FAULT_...=...": what a child started with an
  size_t carried_count;  // environment of its own gets back (see Carried)
} state = {.log_fd = -1, .kill_target = 's'};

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

static int ErrnoByName(const char* name) {
  static const struct { const char* name; int value; } kNames[] = {
      {"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EINTR", EINTR}, {"EACCES", EACCES},
      {"ENOMEM", ENOMEM}, {"EAGAIN", EAGAIN}};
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

__attribute__((constructor)) static void Start(void) {
  const char* dir = getenv("FAULT_DIR");
  const char* mode = getenv("FAULT_MODE");
  if (!dir || !mode) return;
  char exe[512];
  const long n = syscall(SYS_readlink, "/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return;
  exe[n] = '\0';
  const char* base = strrchr(exe, '/');
  snprintf(state.program, sizeof state.program, "%.63s", base ? base + 1 : exe);
  snprintf(state.dir, sizeof state.dir, "%s", dir);
  KeepCarried();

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
    return;
  }
  const char* program = getenv("FAULT_PROGRAM");
  const char* call = getenv("FAULT_CALL");
  state.ours = program && call && strcmp(program, state.program) == 0;
  state.target_call = call ? atol(call) : 0;
  if (strcmp(mode, "fail") == 0) {
    state.mode = kFail;
    const char* e = getenv("FAULT_ERRNO");
    state.short_io = e && strcmp(e, "short") == 0;
    state.fault_errno = e && !state.short_io ? ErrnoByName(e) : 0;
  } else if (strcmp(mode, "kill") == 0) {
    state.mode = kKill;
    const char* s = getenv("FAULT_SIGNAL");
    const char* t = getenv("FAULT_TARGET");
    state.kill_signal = s ? atoi(s) : SIGKILL;
    state.kill_target = t ? t[0] : 's';
  }
}

static void Record(long number, const char* kind, int error, const char* path, int fd) {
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

// What to do with this call: 0 go on, an errno to fail it with, or -1 to make it short.
static int Decide(const char* kind, const char* path, int fd, bool can_be_short) {
  if (state.mode == kOff || !state.counter) return 0;
  const long number = __atomic_add_fetch(state.counter, 1, __ATOMIC_SEQ_CST);
  if (state.mode == kCount) {
    if (state.log_fd >= 0) {
      char line[64];
      const int length = snprintf(line, sizeof line, "%s\n", kind);
      RawWrite(state.log_fd, line, (size_t)length);
    }
    return 0;
  }
  if (!state.ours || number != state.target_call || state.fired) return 0;
  state.fired = true;
  if (state.mode == kKill) {
    Record(number, kind, state.kill_signal, path, fd);
    // G: the terminal's process group, for a process that runs in a group of its own (mtools)
    // L: the session's leader, the program the terminal started (from mtools, whose parent
    // may be the interpreter)
    const pid_t to = state.kill_target == 'p'   ? getppid()
                     : state.kill_target == 'g' ? 0
                     : state.kill_target == 'G' ? -getsid(0)
                     : state.kill_target == 'L' ? getsid(0)
                                                : getpid();
    kill(to, state.kill_signal);
    return 0;
  }
  if (state.short_io && !can_be_short) return 0;
  Record(number, kind, state.short_io ? -1 : state.fault_errno, path, fd);
  return state.short_io ? -1 : state.fault_errno;
}

#define NEXT(name)                           \
  static __typeof__(&name) real = NULL;      \
  if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, #name)
#define FAIL_WITH(value) \
  do {                   \
    errno = fault;       \
    return value;        \
  } while (0)

static bool TakesMode(int flags) { return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE; }


int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = (mode_t)va_arg(args, int);
    va_end(args);
  }
  NEXT(open);
  const int fault = Decide("open", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = (mode_t)va_arg(args, int);
    va_end(args);
  }
  NEXT(open64);
  const int fault = Decide("open", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(path, flags, mode);
}
int openat(int dirfd, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = (mode_t)va_arg(args, int);
    va_end(args);
  }
  NEXT(openat);
  const int fault = Decide("openat", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(dirfd, path, flags, mode);
}
int mkostemp(char* templ, int flags) {
  NEXT(mkostemp);
  const int fault = Decide("mkostemp", templ, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(templ, flags);
}
int mkstemp(char* templ) {
  NEXT(mkstemp);
  const int fault = Decide("mkstemp", templ, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(templ);
}

ssize_t read(int fd, void* buffer, size_t count) {
  NEXT(read);
  const int fault = Decide("read", NULL, fd, count > 1);
  if (fault < 0) return real(fd, buffer, count / 2);
  if (fault) FAIL_WITH(-1);
  return real(fd, buffer, count);
}
ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  NEXT(pread);
  const int fault = Decide("pread", NULL, fd, count > 1);
  if (fault < 0) return real(fd, buffer, count / 2, offset);
  if (fault) FAIL_WITH(-1);
  return real(fd, buffer, count, offset);
}
ssize_t write(int fd, const void* buffer, size_t count) {
  NEXT(write);
  const int fault = Decide("write", NULL, fd, count > 1);
  if (fault < 0) return real(fd, buffer, count / 2);
  if (fault) FAIL_WITH(-1);
  return real(fd, buffer, count);
}
ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  NEXT(pwrite);
  const int fault = Decide("pwrite", NULL, fd, count > 1);
  if (fault < 0) return real(fd, buffer, count / 2, offset);
  if (fault) FAIL_WITH(-1);
  return real(fd, buffer, count, offset);
}
ssize_t copy_file_range(int in, off_t* in_offset, int out, off_t* out_offset, size_t count,
                        unsigned flags) {
  NEXT(copy_file_range);
  const int fault = Decide("copy_file_range", NULL, out, count > 1);
  if (fault < 0) return real(in, in_offset, out, out_offset, count / 2, flags);
  if (fault) FAIL_WITH(-1);
  return real(in, in_offset, out, out_offset, count, flags);
}
int close(int fd) {
  NEXT(close);
  // A failed close has closed the descriptor all the same, as the kernel's does.
  const int fault = Decide("close", NULL, fd, false);
  const int result = real(fd);
  if (fault) FAIL_WITH(-1);
  return result;
}
int fsync(int fd) {
  NEXT(fsync);
  const int fault = Decide("fsync", NULL, fd, false);
  if (fault) FAIL_WITH(-1);
  return real(fd);
}
int fdatasync(int fd) {
  NEXT(fdatasync);
  const int fault = Decide("fdatasync", NULL, fd, false);
  if (fault) FAIL_WITH(-1);
  return real(fd);
}
int ftruncate(int fd, off_t length) {
  NEXT(ftruncate);
  const int fault = Decide("ftruncate", NULL, fd, false);
  if (fault) FAIL_WITH(-1);
  return real(fd, length);
}
off_t lseek(int fd, off_t offset, int whence) {
  NEXT(lseek);
  const int fault = Decide("lseek", NULL, fd, false);
  if (fault) FAIL_WITH(-1);
  return real(fd, offset, whence);
}

int fstat(int fd, struct stat* status) {
  NEXT(fstat);
  const int fault = Decide("fstat", NULL, fd, false);
  if (fault) FAIL_WITH(-1);
  return real(fd, status);
}
int stat(const char* path, struct stat* status) {
  NEXT(stat);
  const int fault = Decide("stat", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(path, status);
}
int lstat(const char* path, struct stat* status) {
  NEXT(lstat);
  const int fault = Decide("lstat", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(path, status);
}
int fstatat(int dirfd, const char* path, struct stat* status, int flags) {
  NEXT(fstatat);
  const int fault = Decide("fstatat", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(dirfd, path, status, flags);
}
int statx(int dirfd, const char* path, int flags, unsigned mask, struct statx* status) {
  NEXT(statx);
  const int fault = Decide("statx", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(dirfd, path, flags, mask, status);
}
int access(const char* path, int how) {
  NEXT(access);
  const int fault = Decide("access", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(path, how);
}
int faccessat(int dirfd, const char* path, int how, int flags) {
  NEXT(faccessat);
  const int fault = Decide("faccessat", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(dirfd, path, how, flags);
}

DIR* opendir(const char* path) {
  NEXT(opendir);
  const int fault = Decide("opendir", path, -1, false);
  if (fault) FAIL_WITH(NULL);
  return real(path);
}
DIR* fdopendir(int fd) {
  NEXT(fdopendir);
  const int fault = Decide("fdopendir", NULL, fd, false);
  if (fault) FAIL_WITH(NULL);
  return real(fd);
}
struct dirent* readdir(DIR* handle) {
  NEXT(readdir);
  const int fault = Decide("readdir", NULL, dirfd(handle), false);
  if (fault) FAIL_WITH(NULL);
  return real(handle);
}
struct dirent64* readdir64(DIR* handle) {
  NEXT(readdir64);
  const int fault = Decide("readdir", NULL, dirfd(handle), false);
  if (fault) FAIL_WITH(NULL);
  return real(handle);
}
int closedir(DIR* handle) {
  NEXT(closedir);
  const int fault = Decide("closedir", NULL, dirfd(handle), false);
  const int result = real(handle);
  if (fault) FAIL_WITH(-1);
  return result;
}

int rename(const char* from, const char* to) {
  NEXT(rename);
  const int fault = Decide("rename", to, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(from, to);
}
int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  NEXT(renameat);
  const int fault = Decide("renameat", to, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(from_dir, from, to_dir, to);
}
int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  NEXT(renameat2);
  const int fault = Decide("renameat2", to, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(from_dir, from, to_dir, to, flags);
}
int unlink(const char* path) {
  NEXT(unlink);
  const int fault = Decide("unlink", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(path);
}
int unlinkat(int dirfd, const char* path, int flags) {
  NEXT(unlinkat);
  const int fault = Decide("unlinkat", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(dirfd, path, flags);
}
int link(const char* from, const char* to) {
  NEXT(link);
  const int fault = Decide("link", to, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(from, to);
}
int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  NEXT(linkat);
  const int fault = Decide("linkat", to, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(from_dir, from, to_dir, to, flags);
}
int symlink(const char* target, const char* path) {
  NEXT(symlink);
  const int fault = Decide("symlink", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(target, path);
}
int fchmod(int fd, mode_t mode) {
  NEXT(fchmod);
  const int fault = Decide("fchmod", NULL, fd, false);
  if (fault) FAIL_WITH(-1);
  return real(fd, mode);
}
int futimens(int fd, const struct timespec times[2]) {
  NEXT(futimens);
  const int fault = Decide("futimens", NULL, fd, false);
  if (fault) FAIL_WITH(-1);
  return real(fd, times);
}
int flock(int fd, int operation) {
  NEXT(flock);
  const int fault = Decide("flock", NULL, fd, false);
  if (fault) FAIL_WITH(-1);
  return real(fd, operation);
}
int fcntl(int fd, int command, ...) {
  va_list args;
  va_start(args, command);
  void* argument = va_arg(args, void*);
  va_end(args);
  NEXT(fcntl);
  const int fault = Decide("fcntl", NULL, fd, false);
  if (fault) FAIL_WITH(-1);
  return real(fd, command, argument);
}
int dup2(int from, int to) {
  NEXT(dup2);
  const int fault = Decide("dup2", NULL, from, false);
  if (fault) FAIL_WITH(-1);
  return real(from, to);
}
int dup3(int from, int to, int flags) {
  NEXT(dup3);
  const int fault = Decide("dup3", NULL, from, false);
  if (fault) FAIL_WITH(-1);
  return real(from, to, flags);
}

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  NEXT(mmap);
  const int fault = Decide("mmap", NULL, fd, false);
  if (fault) FAIL_WITH(MAP_FAILED);
  return real(address, length, protection, flags, fd, offset);
}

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
    if (strncmp(envp[n], "FAULT_DIR=", 10) == 0) return envp;  // it has them already
    if (n + state.carried_count + 1 >= kCarriedMost) return envp;
  }
  for (size_t i = 0; i < n; ++i) into[i] = envp[i];
  for (size_t i = 0; i < state.carried_count; ++i) into[n + i] = state.carried[i];
  into[n + state.carried_count] = NULL;
  return into;
}

int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  NEXT(posix_spawn);
  const int fault = Decide("posix_spawn", path, -1, false);
  if (fault) return fault;
  char* env[kCarriedMost];
  return real(pid, path, actions, attributes, argv, Carried(envp, env));
}
int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  NEXT(posix_spawnp);
  const int fault = Decide("posix_spawnp", file, -1, false);
  if (fault) return fault;
  char* env[kCarriedMost];
  return real(pid, file, actions, attributes, argv, Carried(envp, env));
}
int execve(const char* path, char* const argv[], char* const envp[]) {
  NEXT(execve);
  char* env[kCarriedMost];
  return real(path, argv, Carried(envp, env));
}
pid_t waitpid(pid_t pid, int* status, int options) {
  NEXT(waitpid);
  const int fault = Decide("waitpid", NULL, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(pid, status, options);
}

int tcsetattr(int fd, int when, const struct termios* mode) {
  NEXT(tcsetattr);
  const int fault = Decide("tcsetattr", NULL, fd, false);
  if (fault) FAIL_WITH(-1);
  return real(fd, when, mode);
}
int tcgetattr(int fd, struct termios* mode) {
  NEXT(tcgetattr);
  const int fault = Decide("tcgetattr", NULL, fd, false);
  if (fault) FAIL_WITH(-1);
  return real(fd, mode);
}
int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  NEXT(ioctl);
  const int fault = Decide("ioctl", NULL, fd, false);
  if (fault) FAIL_WITH(-1);
  return real(fd, request, argument);
}
int poll(struct pollfd* fds, nfds_t count, int timeout) {
  NEXT(poll);
  const int fault = Decide("poll", NULL, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(fds, count, timeout);
}
int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout,
          const sigset_t* mask) {
  NEXT(ppoll);
  const int fault = Decide("ppoll", NULL, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(fds, count, timeout, mask);
}
int nanosleep(const struct timespec* duration, struct timespec* left) {
  NEXT(nanosleep);
  const int fault = Decide("nanosleep", NULL, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(duration, left);
}

// mtools is built against the C library's older entry points: the 64-bit seek and the status
// calls with a version word, the checked read and open. Each is counted as the call it stands
// for.
off64_t lseek64(int fd, off64_t offset, int whence) {
  NEXT(lseek64);
  const int fault = Decide("lseek", NULL, fd, false);
  if (fault) FAIL_WITH(-1);
  return real(fd, offset, whence);
}
int __fxstat64(int version, int fd, struct stat64* status);
int __fxstat64(int version, int fd, struct stat64* status) {
  NEXT(__fxstat64);
  const int fault = Decide("fstat", NULL, fd, false);
  if (fault) FAIL_WITH(-1);
  return real(version, fd, status);
}
int __xstat64(int version, const char* path, struct stat64* status);
int __xstat64(int version, const char* path, struct stat64* status) {
  NEXT(__xstat64);
  const int fault = Decide("stat", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(version, path, status);
}
int __xstat(int version, const char* path, struct stat* status);
int __xstat(int version, const char* path, struct stat* status) {
  NEXT(__xstat);
  const int fault = Decide("stat", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(version, path, status);
}
int __lxstat64(int version, const char* path, struct stat64* status);
int __lxstat64(int version, const char* path, struct stat64* status) {
  NEXT(__lxstat64);
  const int fault = Decide("lstat", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(version, path, status);
}
ssize_t __read_chk(int fd, void* buffer, size_t count, size_t size);
ssize_t __read_chk(int fd, void* buffer, size_t count, size_t size) {
  NEXT(__read_chk);
  const int fault = Decide("read", NULL, fd, count > 1);
  if (fault < 0) return real(fd, buffer, count / 2, size);
  if (fault) FAIL_WITH(-1);
  return real(fd, buffer, count, size);
}
int __open_2(const char* path, int flags);
int __open_2(const char* path, int flags) {
  NEXT(__open_2);
  const int fault = Decide("open", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(path, flags);
}
int utimes(const char* path, const struct timeval times[2]) {
  NEXT(utimes);
  const int fault = Decide("utimes", path, -1, false);
  if (fault) FAIL_WITH(-1);
  return real(path, times);
}
