// A preloaded library for the tests of the interpreter's FAT road. Where the program starts the
// mtools command named in TOOL_SWAP ("mren=/path/to/script"), the script is started in its
// place, with the same arguments, descriptors and environment: so a test makes one mtools
// command fail, or stops the interpreter while it runs, although the interpreter itself only
// ever runs the system's mtools. (A call that fails is the fault library's: tests/fault.)
// Only the interpreter's dynamically linked build can have it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

typedef int (*SpawnCall)(pid_t*, const char*, const posix_spawn_file_actions_t*,
                         const posix_spawnattr_t*, char* const[], char* const[]);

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
