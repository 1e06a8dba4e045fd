#include "system_calls.hpp"

#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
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
void ExitAtOnce(int code) { ::_exit(code); }
char* Environment(const char* name) { return std::getenv(name); }
pid_t StartSharing(int (*become)(void*), void* stack_top, void* argument) {
  return ::clone(become, stack_top, CLONE_VM | CLONE_VFORK | SIGCHLD, argument);
}

constexpr Calls kLibc = {
    .open = OpenFile,
    .close = ::close,
    .read = ::read,
    .write = ::write,
    .pread = ::pread,
    .lseek = ::lseek,
    .fstat = ::fstat,
    .ftruncate = ::ftruncate,
    .fsync = ::fsync,
    .fdatasync = ::fdatasync,
    .fchmod = ::fchmod,
    .fchown = ::fchown,
    .futimens = ::futimens,
    .fcntl = ControlFd,
    .flock = ::flock,
    .ioctl = ControlDevice,
    .dup2 = ::dup2,
    .pipe2 = ::pipe2,
    .poll = ::poll,
    .ppoll = ::ppoll,
    .mmap = ::mmap,
    .munmap = ::munmap,
    .copy_file_range = ::copy_file_range,
    .mkostemp = ::mkostemp,
    .stat = ::stat,
    .lstat = ::lstat,
    .access = ::access,
    .faccessat = ::faccessat,
    .rename = ::rename,
    .unlink = ::unlink,
    .linkat = ::linkat,
    .symlink = ::symlink,
    .readlink = ::readlink,
    .realpath = ::realpath,
    .getcwd = ::getcwd,
    .mkdir = ::mkdir,
    .umask = ::umask,
    .opendir = ::opendir,
    .readdir = ::readdir,
    .closedir = ::closedir,
    .getdents64 = ::getdents64,
    .start_sharing = StartSharing,
    .execve = ::execve,
    .posix_spawnp = ::posix_spawnp,
    .waitpid = ::waitpid,
    .waitid = ::waitid,
    .kill = ::kill,
    .raise = ::raise,
    .sigaction = ::sigaction,
    .sigprocmask = ::sigprocmask,
    .exit_now = ExitAtOnce,
    .getpid = ::getpid,
    .getppid = ::getppid,
    .geteuid = ::geteuid,
    .getegid = ::getegid,
    .isatty = ::isatty,
    .tcgetattr = ::tcgetattr,
    .tcsetattr = ::tcsetattr,
    .tcgetsid = ::tcgetsid,
    .getsid = ::getsid,
    .getenv = Environment,
    .clock_gettime = ::clock_gettime,
    .time = ::time,
    .localtime_r = ::localtime_r,
    .nanosleep = ::nanosleep,
    .getrandom = ::getrandom,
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
