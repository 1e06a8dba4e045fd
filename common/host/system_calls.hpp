// The one seam to the operating system. Every call the layer and the programs make to the
// kernel, the C library's directory reading, the environment and the clock goes through one
// table of plain function pointers whose defaults are the C library's own. A test replaces
// single entries (a write that fails with ENOSPC, a read cut short, an EINTR on the third
// call) for as long as a ScopedOverride lives, and so reaches the error paths in the process
// itself, as an ordinary user.
//
// The table is used from one thread. Its entries may be called from a signal handler: the
// defaults are the async-signal-safe calls themselves.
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

#include "interrupted_call.hpp"

namespace host {

struct Calls {
  // Descriptors and their files.
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* into, std::size_t size);
  ssize_t (*write)(int fd, const void* bytes, std::size_t size);
  ssize_t (*pread)(int fd, void* into, std::size_t size, off_t offset);
  off_t (*lseek)(int fd, off_t offset, int whence);
  int (*fstat)(int fd, struct stat* st);
  int (*ftruncate)(int fd, off_t length);
  int (*fsync)(int fd);
  int (*fdatasync)(int fd);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*futimens)(int fd, const struct timespec times[2]);
  int (*fcntl)(int fd, int command, int argument);
  int (*flock)(int fd, int operation);
  int (*ioctl)(int fd, unsigned long request, void* argument);
  int (*dup2)(int fd, int into);
  int (*pipe2)(int ends[2], int flags);
  int (*poll)(struct pollfd* fds, nfds_t count, int timeout_ms);
  int (*ppoll)(struct pollfd* fds, nfds_t count, const struct timespec* timeout,
               const sigset_t* mask);
  void* (*mmap)(void* at, std::size_t size, int protection, int flags, int fd, off_t offset);
  int (*munmap)(void* area, std::size_t size);
  ssize_t (*copy_file_range)(int from, off_t* from_offset, int to, off_t* to_offset,
                             std::size_t size, unsigned int flags);
  int (*mkostemp)(char* name_template, int flags);

  // Names.
  int (*stat)(const char* path, struct stat* st);
  int (*lstat)(const char* path, struct stat* st);
  int (*access)(const char* path, int mode);
  int (*faccessat)(int dir, const char* path, int mode, int flags);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*linkat)(int from_dir, const char* from, int to_dir, const char* to, int flags);
  int (*symlink)(const char* target, const char* link);
  ssize_t (*readlink)(const char* path, char* into, std::size_t size);
  char* (*realpath)(const char* path, char* resolved);
  char* (*getcwd)(char* into, std::size_t size);
  int (*mkdir)(const char* path, mode_t mode);
  mode_t (*umask)(mode_t mask);

  // Directory reading.
  DIR* (*opendir)(const char* path);
  struct dirent* (*readdir)(DIR* directory);
  int (*closedir)(DIR* directory);
  ssize_t (*getdents64)(int fd, void* into, std::size_t size);

  // Processes and signals.
  // A child that shares this process's memory, on its own stack, until its exec or exit
  // (this process waits meanwhile), as a spawn starts one: `become` runs in the child.
  pid_t (*start_sharing)(int (*become)(void*), void* stack_top, void* argument);
  int (*execve)(const char* path, char* const argv[], char* const envp[]);
  int (*posix_spawnp)(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                      const posix_spawnattr_t* attributes, char* const argv[],
                      char* const envp[]);
  pid_t (*waitpid)(pid_t pid, int* status, int options);
  int (*waitid)(idtype_t kind, id_t id, siginfo_t* info, int options);
  int (*kill)(pid_t pid, int signal_number);
  int (*raise)(int signal_number);
  int (*sigaction)(int signal_number, const struct sigaction* action,
                   struct sigaction* previous);
  int (*sigprocmask)(int how, const sigset_t* set, sigset_t* previous);
  void (*exit_now)(int code);
  pid_t (*getpid)();
  pid_t (*getppid)();
  uid_t (*geteuid)();
  gid_t (*getegid)();

  // The terminal.
  int (*isatty)(int fd);
  int (*tcgetattr)(int fd, struct termios* mode);
  int (*tcsetattr)(int fd, int when, const struct termios* mode);
  pid_t (*tcgetsid)(int fd);
  pid_t (*getsid)(pid_t pid);

  // The environment and the clock.
  char* (*getenv)(const char* name);
  int (*clock_gettime)(clockid_t clock, struct timespec* now);
  time_t (*time)(time_t* now);
  struct tm* (*localtime_r)(const time_t* when, struct tm* local);
  int (*nanosleep)(const struct timespec* wait, struct timespec* left);
  ssize_t (*getrandom)(void* into, std::size_t size, unsigned int flags);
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

inline int Open(const char* path, int flags, mode_t mode = 0) {
  return dos::RetryInterrupted([&] { return Table().open(path, flags, mode); });
}
inline int Close(int fd) { return Table().close(fd); }
inline ssize_t Read(int fd, void* into, std::size_t size) { return Table().read(fd, into, size); }
inline ssize_t Write(int fd, const void* bytes, std::size_t size) {
  return Table().write(fd, bytes, size);
}
inline ssize_t Pread(int fd, void* into, std::size_t size, off_t offset) {
  return dos::RetryInterrupted([&] { return Table().pread(fd, into, size, offset); });
}
inline off_t Lseek(int fd, off_t offset, int whence) {
  return dos::RetryInterrupted([&] { return Table().lseek(fd, offset, whence); });
}
inline int Fstat(int fd, struct stat* st) {
  return dos::RetryInterrupted([&] { return Table().fstat(fd, st); });
}
inline int Ftruncate(int fd, off_t length) {
  return dos::RetryInterrupted([&] { return Table().ftruncate(fd, length); });
}
inline int Fsync(int fd) { return dos::RetryInterrupted([&] { return Table().fsync(fd); }); }
inline int Fdatasync(int fd) {
  return dos::RetryInterrupted([&] { return Table().fdatasync(fd); });
}
inline int Fchmod(int fd, mode_t mode) {
  return dos::RetryInterrupted([&] { return Table().fchmod(fd, mode); });
}
inline int Fchown(int fd, uid_t owner, gid_t group) {
  return dos::RetryInterrupted([&] { return Table().fchown(fd, owner, group); });
}
inline int Futimens(int fd, const struct timespec times[2]) {
  return dos::RetryInterrupted([&] { return Table().futimens(fd, times); });
}
inline int Fcntl(int fd, int command, int argument = 0) {
  return dos::RetryInterrupted([&] { return Table().fcntl(fd, command, argument); });
}
// A lock that waits gives EINTR back, for its caller to end the wait at Ctrl-C: only one that
// does not wait (LOCK_NB, LOCK_UN) is made again.
inline int Flock(int fd, int operation) {
  if ((operation & (LOCK_NB | LOCK_UN)) == 0) return Table().flock(fd, operation);
  return dos::RetryInterrupted([&] { return Table().flock(fd, operation); });
}
inline int Ioctl(int fd, unsigned long request, void* argument) {
  return dos::RetryInterrupted([&] { return Table().ioctl(fd, request, argument); });
}
inline int Dup2(int fd, int into) {
  return dos::RetryInterrupted([&] { return Table().dup2(fd, into); });
}
inline int Pipe2(int ends[2], int flags) { return Table().pipe2(ends, flags); }
inline int Poll(struct pollfd* fds, nfds_t count, int timeout_ms) {
  return Table().poll(fds, count, timeout_ms);
}
inline int Ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout,
                 const sigset_t* mask) {
  return Table().ppoll(fds, count, timeout, mask);
}
inline void* Mmap(void* at, std::size_t size, int protection, int flags, int fd, off_t offset) {
  return Table().mmap(at, size, protection, flags, fd, offset);
}
inline int Munmap(void* area, std::size_t size) { return Table().munmap(area, size); }
inline ssize_t CopyFileRange(int from, off_t* from_offset, int to, off_t* to_offset,
                             std::size_t size, unsigned int flags) {
  return Table().copy_file_range(from, from_offset, to, to_offset, size, flags);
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

inline int Stat(const char* path, struct stat* st) {
  return dos::RetryInterrupted([&] { return Table().stat(path, st); });
}
inline int Lstat(const char* path, struct stat* st) {
  return dos::RetryInterrupted([&] { return Table().lstat(path, st); });
}
inline int Access(const char* path, int mode) {
  return dos::RetryInterrupted([&] { return Table().access(path, mode); });
}
inline int Faccessat(int dir, const char* path, int mode, int flags) {
  return dos::RetryInterrupted([&] { return Table().faccessat(dir, path, mode, flags); });
}
inline int Rename(const char* from, const char* to) {
  return dos::RetryInterrupted([&] { return Table().rename(from, to); });
}
inline int Unlink(const char* path) {
  return dos::RetryInterrupted([&] { return Table().unlink(path); });
}
inline int Linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  return dos::RetryInterrupted([&] { return Table().linkat(from_dir, from, to_dir, to, flags); });
}
inline int Symlink(const char* target, const char* link) {
  return dos::RetryInterrupted([&] { return Table().symlink(target, link); });
}
inline ssize_t Readlink(const char* path, char* into, std::size_t size) {
  return dos::RetryInterrupted([&] { return Table().readlink(path, into, size); });
}
inline char* Realpath(const char* path, char* resolved) {
  return dos::RetryInterrupted([&] { return Table().realpath(path, resolved); });
}
inline char* Getcwd(char* into, std::size_t size) {
  return dos::RetryInterrupted([&] { return Table().getcwd(into, size); });
}
inline int Mkdir(const char* path, mode_t mode) {
  return dos::RetryInterrupted([&] { return Table().mkdir(path, mode); });
}
inline mode_t Umask(mode_t mask) { return Table().umask(mask); }

inline DIR* Opendir(const char* path) {
  return dos::RetryInterrupted([&] { return Table().opendir(path); });
}
// The end of the listing is a null pointer too, with errno as it was: so errno starts at 0.
inline struct dirent* Readdir(DIR* directory) {
  return dos::RetryInterrupted([&] {
    errno = 0;
    return Table().readdir(directory);
  });
}
inline int Closedir(DIR* directory) { return Table().closedir(directory); }
inline ssize_t Getdents64(int fd, void* into, std::size_t size) {
  return dos::RetryInterrupted([&] { return Table().getdents64(fd, into, size); });
}

inline pid_t StartSharing(int (*become)(void*), void* stack_top, void* argument) {
  return Table().start_sharing(become, stack_top, argument);
}
inline int Execve(const char* path, char* const argv[], char* const envp[]) {
  return Table().execve(path, argv, envp);
}
inline int PosixSpawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                       const posix_spawnattr_t* attributes, char* const argv[],
                       char* const envp[]) {
  return Table().posix_spawnp(pid, file, actions, attributes, argv, envp);
}
inline pid_t Waitpid(pid_t pid, int* status, int options) {
  return dos::RetryInterrupted([&] { return Table().waitpid(pid, status, options); });
}
inline int Waitid(idtype_t kind, id_t id, siginfo_t* info, int options) {
  return dos::RetryInterrupted([&] { return Table().waitid(kind, id, info, options); });
}
inline int Kill(pid_t pid, int signal_number) { return Table().kill(pid, signal_number); }
inline int Raise(int signal_number) { return Table().raise(signal_number); }
inline int Sigaction(int signal_number, const struct sigaction* action,
                     struct sigaction* previous) {
  return Table().sigaction(signal_number, action, previous);
}
inline int Sigprocmask(int how, const sigset_t* set, sigset_t* previous) {
  return Table().sigprocmask(how, set, previous);
}
// Ends the process at once: no exit handlers, no stdio flush (_exit). Should an override
// return, the process still ends here.
[[noreturn]] void ExitNow(int code);
inline pid_t Getpid() { return Table().getpid(); }
inline pid_t Getppid() { return Table().getppid(); }
inline uid_t Geteuid() { return Table().geteuid(); }
inline gid_t Getegid() { return Table().getegid(); }

// 0 is "no terminal" and a failure alike: errno tells them apart, so it starts at 0.
inline bool Isatty(int fd) {
  for (;;) {
    errno = 0;
    if (Table().isatty(fd) == 1) return true;
    if (errno != EINTR) return false;
  }
}
inline int Tcgetattr(int fd, struct termios* mode) {
  return dos::RetryInterrupted([&] { return Table().tcgetattr(fd, mode); });
}
inline int Tcsetattr(int fd, int when, const struct termios* mode) {
  return dos::RetryInterrupted([&] { return Table().tcsetattr(fd, when, mode); });
}
inline pid_t Tcgetsid(int fd) {
  return dos::RetryInterrupted([&] { return Table().tcgetsid(fd); });
}
inline pid_t Getsid(pid_t pid) { return Table().getsid(pid); }

inline const char* Getenv(const char* name) { return Table().getenv(name); }
inline int ClockGettime(clockid_t clock, struct timespec* now) {
  return Table().clock_gettime(clock, now);
}
inline time_t Time() { return Table().time(nullptr); }
inline struct tm* LocaltimeR(const time_t* when, struct tm* local) {
  return Table().localtime_r(when, local);
}
inline int Nanosleep(const struct timespec* wait, struct timespec* left) {
  return Table().nanosleep(wait, left);
}
inline ssize_t Getrandom(void* into, std::size_t size, unsigned int flags) {
  return dos::RetryInterrupted([&] { return Table().getrandom(into, size, flags); });
}

}  // namespace host
