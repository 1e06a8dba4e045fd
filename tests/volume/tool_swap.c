// A preloaded library for the tests of the interpreter's FAT road. Where the program starts the
// mtools command named in TOOL_SWAP ("mren=/path/to/script"), the script is started in its
// place, with the same arguments, descriptors and environment: so a test makes one mtools
// command fail, or stops the interpreter while it runs, although the interpreter itself only
// ever runs the system's mtools. And FAIL_CALL ("fdatasync=2", "waitpid=3") makes that call of
// the kind, counted in this process alone, fail (EIO, ECHILD): the other calls a run makes,
// which may differ from run to run (a listing taken once more), change nothing of which one.
// Only the interpreter's dynamically linked build can have it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>

typedef int (*SpawnCall)(pid_t*, const char*, const posix_spawn_file_actions_t*,
                         const posix_spawnattr_t*, char* const[], char* const[]);
typedef int (*SyncCall)(int);
typedef pid_t (*WaitCall)(pid_t, int*, int);

// Whether this call of `kind` is the one FAIL_CALL names; `count` is the kind's own counter.
static int Fails(const char* kind, int* count) {
  const char* fail = getenv("FAIL_CALL");
  const size_t length = strlen(kind);
  if (!fail || strncmp(fail, kind, length) != 0 || fail[length] != '=') return 0;
  return ++*count == atoi(fail + length + 1);
}

int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const argv[], char* const envp[]) {
  SpawnCall real;
  *(void**)(&real) = dlsym(RTLD_NEXT, "posix_spawnp");
  const char* swap = getenv("TOOL_SWAP");
  const char* slash = strrchr(file, '/');
  const char* base = slash ? slash + 1 : file;
  const char* equals = swap ? strchr(swap, '=') : NULL;
  if (equals && strlen(base) == (size_t)(equals - swap) && strncmp(base, swap, strlen(base)) == 0)
    file = equals + 1;
  return real(pid, file, actions, attributes, argv, envp);
}

int fdatasync(int fd) {
  static int count = 0;
  SyncCall real;
  *(void**)(&real) = dlsym(RTLD_NEXT, "fdatasync");
  if (Fails("fdatasync", &count)) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

pid_t waitpid(pid_t pid, int* status, int options) {
  static int count = 0;
  WaitCall real;
  *(void**)(&real) = dlsym(RTLD_NEXT, "waitpid");
  if (Fails("waitpid", &count)) {
    errno = ECHILD;
    return -1;
  }
  return real(pid, status, options);
}
