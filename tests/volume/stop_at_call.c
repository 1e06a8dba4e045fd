/* Preloaded into floppy: at its first call of the function STOP_AT names (write,
 * posix_spawnp, fsync, symlink, rename or unlink), signal STOP_SIGNAL (a number) is sent to the
 * process itself, just before the call is made, and the file STOP_FIRED is created, so that a
 * test knows the moment came. Every other call goes through untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdbool.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static bool fired = false;

static void StopAt(const char* name) {
  const char* chosen = getenv("STOP_AT");
  const char* signal_number = getenv("STOP_SIGNAL");
  const char* mark = getenv("STOP_FIRED");
  if (fired || chosen == NULL || signal_number == NULL || strcmp(chosen, name) != 0) return;
  fired = true;
  if (mark != NULL) {
    /* Straight to the kernel: an open through the C library would come back here. */
    const long fd = syscall(SYS_openat, AT_FDCWD, mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) syscall(SYS_close, fd);
  }
  kill(getpid(), atoi(signal_number));
}

#define NEXT(name)                      \
  static __typeof__(&name) real = NULL; \
  if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, #name)

ssize_t write(int fd, const void* buffer, size_t count) {
  NEXT(write);
  StopAt("write");
  return real(fd, buffer, count);
}

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  NEXT(posix_spawnp);
  StopAt("posix_spawnp");
  return real(pid, file, actions, attributes, argv, envp);
}

int fsync(int fd) {
  NEXT(fsync);
  StopAt("fsync");
  return real(fd);
}

int symlink(const char* target, const char* link) {
  NEXT(symlink);
  StopAt("symlink");
  return real(target, link);
}

int rename(const char* from, const char* to) {
  NEXT(rename);
  StopAt("rename");
  return real(from, to);
}

int unlink(const char* path) {
  NEXT(unlink);
  StopAt("unlink");
  return real(path);
}
