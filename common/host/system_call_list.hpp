// Every call the layer and the programs make to the kernel, the C library's directory reading,
// the environment and the clock: the one list that system_calls.hpp turns into the table's
// entries, their C library defaults and the host:: wrappers, and that the raw-call check
// (tests/host/raw_calls.sh) reads for the names a source outside this folder must not call.
// Included only by system_calls.hpp and system_calls.cpp, each time with HOST_CALL defined.
//
// HOST_CALL(entry, Wrapper, when_cut_short, kind, Result, (parameters), (arguments), libc)
//   entry           the table's member, named as the C library's call it stands for
//   Wrapper         the host:: function that callers use
//   when_cut_short  retry: made again when a signal cuts it short (EINTR)
//                   give_back: EINTR goes to the caller (a wait that Ctrl-C ends, or a call
//                              that must never be made twice)
//                   own: the wrapper is written out in system_calls.hpp (a default argument,
//                        errno set first, a result of another shape)
//   kind            bare: a system call and nothing more (no memory allocated, no lock, no
//                         state of the C library's own): safe in a signal handler and in the
//                         child that shares this process's memory between its start and its
//                         exec; host::signal_safe names exactly these
//                   libc: C library work besides (memory, a lock, the environment or the time
//                         zone): never from a signal handler or that child
//   libc            the default: the C library's call, or a fixed-signature stand-in for it
//                   (system_calls.cpp)
//
// No include guard: each includer defines HOST_CALL and includes this once.

// Descriptors and their files.
HOST_CALL(open, Open, own, bare, int, (const char* path, int flags, mode_t mode),
          (path, flags, mode), OpenFile)
HOST_CALL(close, Close, give_back, bare, int, (int fd), (fd), ::close)
HOST_CALL(close_range, CloseRange, give_back, bare, int, (unsigned first, unsigned last, int flags),
          (first, last, flags), ::close_range)
HOST_CALL(read, Read, give_back, bare, ssize_t, (int fd, void* into, std::size_t size),
          (fd, into, size), ::read)
HOST_CALL(write, Write, give_back, bare, ssize_t, (int fd, const void* bytes, std::size_t size),
          (fd, bytes, size), ::write)
HOST_CALL(pread, Pread, retry, bare, ssize_t, (int fd, void* into, std::size_t size, off_t offset),
          (fd, into, size, offset), ::pread)
HOST_CALL(lseek, Lseek, retry, bare, off_t, (int fd, off_t offset, int whence),
          (fd, offset, whence), ::lseek)
HOST_CALL(fstat, Fstat, retry, bare, int, (int fd, struct stat* st), (fd, st), ::fstat)
HOST_CALL(ftruncate, Ftruncate, retry, bare, int, (int fd, off_t length), (fd, length), ::ftruncate)
HOST_CALL(fsync, Fsync, retry, bare, int, (int fd), (fd), ::fsync)
HOST_CALL(fdatasync, Fdatasync, retry, bare, int, (int fd), (fd), ::fdatasync)
HOST_CALL(fchmod, Fchmod, retry, bare, int, (int fd, mode_t mode), (fd, mode), ::fchmod)
HOST_CALL(fchown, Fchown, retry, bare, int, (int fd, uid_t owner, gid_t group), (fd, owner, group),
          ::fchown)
HOST_CALL(futimens, Futimens, retry, bare, int, (int fd, const struct timespec times[2]),
          (fd, times), ::futimens)
HOST_CALL(fcntl, Fcntl, own, bare, int, (int fd, int command, int argument),
          (fd, command, argument), ControlFd)
HOST_CALL(flock, Flock, own, bare, int, (int fd, int operation), (fd, operation), ::flock)
HOST_CALL(ioctl, Ioctl, retry, bare, int, (int fd, unsigned long request, void* argument),
          (fd, request, argument), ControlDevice)
HOST_CALL(dup2, Dup2, retry, bare, int, (int fd, int into), (fd, into), ::dup2)
HOST_CALL(pipe2, Pipe2, give_back, bare, int, (int ends[2], int flags), (ends, flags), ::pipe2)
HOST_CALL(poll, Poll, give_back, bare, int, (struct pollfd * fds, nfds_t count, int timeout_ms),
          (fds, count, timeout_ms), ::poll)
HOST_CALL(ppoll, Ppoll, give_back, bare, int,
          (struct pollfd * fds, nfds_t count, const struct timespec* timeout, const sigset_t* mask),
          (fds, count, timeout, mask), ::ppoll)
HOST_CALL(mmap, Mmap, give_back, bare, void*,
          (void* at, std::size_t size, int protection, int flags, int fd, off_t offset),
          (at, size, protection, flags, fd, offset), ::mmap)
HOST_CALL(munmap, Munmap, give_back, bare, int, (void* area, std::size_t size), (area, size),
          ::munmap)
HOST_CALL(copy_file_range, CopyFileRange, give_back, bare, ssize_t,
          (int from, off_t* from_offset, int to, off_t* to_offset, std::size_t size,
           unsigned int flags),
          (from, from_offset, to, to_offset, size, flags), ::copy_file_range)
// It makes up the name from random bits and tries again on a taken one.
HOST_CALL(mkostemp, Mkostemp, own, libc, int, (char* name_template, int flags),
          (name_template, flags), ::mkostemp)

// Names.
HOST_CALL(stat, Stat, retry, bare, int, (const char* path, struct stat* st), (path, st), ::stat)
HOST_CALL(lstat, Lstat, retry, bare, int, (const char* path, struct stat* st), (path, st), ::lstat)
HOST_CALL(access, Access, retry, bare, int, (const char* path, int mode), (path, mode), ::access)
HOST_CALL(faccessat, Faccessat, retry, bare, int, (int dir, const char* path, int mode, int flags),
          (dir, path, mode, flags), ::faccessat)
HOST_CALL(rename, Rename, retry, bare, int, (const char* from, const char* to), (from, to),
          ::rename)
HOST_CALL(unlink, Unlink, retry, bare, int, (const char* path), (path), ::unlink)
HOST_CALL(linkat, Linkat, retry, bare, int,
          (int from_dir, const char* from, int to_dir, const char* to, int flags),
          (from_dir, from, to_dir, to, flags), ::linkat)
HOST_CALL(symlink, Symlink, retry, bare, int, (const char* target, const char* link),
          (target, link), ::symlink)
HOST_CALL(readlink, Readlink, retry, bare, ssize_t,
          (const char* path, char* into, std::size_t size), (path, into, size), ::readlink)
// A walk of lstat and readlink calls, and memory of its own when `resolved` is null.
HOST_CALL(realpath, Realpath, retry, libc, char*, (const char* path, char* resolved),
          (path, resolved), ::realpath)
// Memory of its own when `into` is null.
HOST_CALL(getcwd, Getcwd, retry, libc, char*, (char* into, std::size_t size), (into, size),
          ::getcwd)
HOST_CALL(mkdir, Mkdir, retry, bare, int, (const char* path, mode_t mode), (path, mode), ::mkdir)
HOST_CALL(umask, Umask, give_back, bare, mode_t, (mode_t mask), (mask), ::umask)

// Directory reading: the C library's stream allocates and keeps its own buffer.
HOST_CALL(opendir, Opendir, retry, libc, DIR*, (const char* path), (path), ::opendir)
HOST_CALL(readdir, Readdir, own, libc, struct dirent*, (DIR * directory), (directory), ::readdir)
HOST_CALL(closedir, Closedir, give_back, libc, int, (DIR * directory), (directory), ::closedir)
HOST_CALL(getdents64, Getdents64, retry, bare, ssize_t, (int fd, void* into, std::size_t size),
          (fd, into, size), ::getdents64)

// Processes and signals.
// A child that shares this process's memory, on its own stack, until its exec or exit (this
// process waits meanwhile), as a spawn starts one: `become` runs in the child.
HOST_CALL(start_sharing, StartSharing, give_back, bare, pid_t,
          (int (*become)(void*), void* stack_top, void* argument), (become, stack_top, argument),
          StartChild)
HOST_CALL(execve, Execve, give_back, bare, int,
          (const char* path, char* const argv[], char* const envp[]), (path, argv, envp), ::execve)
// Its attributes and the child's start are the C library's own work.
HOST_CALL(posix_spawnp, PosixSpawnp, give_back, libc, int,
          (pid_t * pid, const char* file, const posix_spawn_file_actions_t* actions,
           const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]),
          (pid, file, actions, attributes, argv, envp), ::posix_spawnp)
HOST_CALL(waitpid, Waitpid, retry, bare, pid_t, (pid_t pid, int* status, int options),
          (pid, status, options), ::waitpid)
HOST_CALL(waitid, Waitid, retry, bare, int, (idtype_t kind, id_t id, siginfo_t* info, int options),
          (kind, id, info, options), ::waitid)
HOST_CALL(kill, Kill, give_back, bare, int, (pid_t pid, int signal_number), (pid, signal_number),
          ::kill)
HOST_CALL(raise, Raise, give_back, bare, int, (int signal_number), (signal_number), ::raise)
HOST_CALL(sigaction, Sigaction, give_back, bare, int,
          (int signal_number, const struct sigaction* action, struct sigaction* previous),
          (signal_number, action, previous), ::sigaction)
HOST_CALL(sigprocmask, Sigprocmask, give_back, bare, int,
          (int how, const sigset_t* set, sigset_t* previous), (how, set, previous), ::sigprocmask)
HOST_CALL(prctl, Prctl, give_back, bare, int, (int option, unsigned long argument),
          (option, argument), ProcessControl)
HOST_CALL(exit_now, ExitNow, own, bare, void, (int code), (code), ExitAtOnce)
HOST_CALL(getpid, Getpid, give_back, bare, pid_t, (), (), ::getpid)
HOST_CALL(getppid, Getppid, give_back, bare, pid_t, (), (), ::getppid)
HOST_CALL(geteuid, Geteuid, give_back, bare, uid_t, (), (), ::geteuid)
HOST_CALL(getegid, Getegid, give_back, bare, gid_t, (), (), ::getegid)

// The terminal.
HOST_CALL(isatty, Isatty, own, bare, int, (int fd), (fd), ::isatty)
HOST_CALL(tcgetattr, Tcgetattr, retry, bare, int, (int fd, struct termios* mode), (fd, mode),
          ::tcgetattr)
HOST_CALL(tcsetattr, Tcsetattr, retry, bare, int, (int fd, int when, const struct termios* mode),
          (fd, when, mode), ::tcsetattr)
HOST_CALL(tcgetsid, Tcgetsid, retry, bare, pid_t, (int fd), (fd), ::tcgetsid)
HOST_CALL(getsid, Getsid, give_back, bare, pid_t, (pid_t pid), (pid), ::getsid)

// The environment and the clock.
// The environment is the C library's own, which setenv may change under it.
HOST_CALL(getenv, Getenv, own, libc, char*, (const char* name), (name), Environment)
HOST_CALL(clock_gettime, ClockGettime, give_back, bare, int,
          (clockid_t clock, struct timespec* now), (clock, now), ::clock_gettime)
HOST_CALL(time, Time, own, bare, time_t, (time_t * now), (now), ::time)
// It reads the time zone (a file, once) under a lock of the C library's.
HOST_CALL(localtime_r, LocaltimeR, give_back, libc, struct tm*,
          (const time_t* when, struct tm* local), (when, local), ::localtime_r)
HOST_CALL(nanosleep, Nanosleep, give_back, bare, int,
          (const struct timespec* wait, struct timespec* left), (wait, left), ::nanosleep)
HOST_CALL(getrandom, Getrandom, retry, bare, ssize_t,
          (void* into, std::size_t size, unsigned int flags), (into, size, flags), ::getrandom)
