/* Preloaded into floppy: the first call of the function LINK_FAULT names (symlink or rename)
 * fails with EIO, as a slot's directory that refuses the link would make it fail; every
 * other call goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdbool.h>
#include <stdlib.h>
#include <string.h>

static bool failed_once = false;

static bool FailNow(const char* name) {
  const char* chosen = getenv("LINK_FAULT");
  if (failed_once || chosen == NULL || strcmp(chosen, name) != 0) return false;
  failed_once = true;
  errno = EIO;
  return true;
}

int symlink(const char* target, const char* link) {
  static int (*real)(const char*, const char*) = NULL;
  if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "symlink");
  if (FailNow("symlink")) return -1;
  return real(target, link);
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*) = NULL;
  if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "rename");
  if (FailNow("rename")) return -1;
  return real(from, to);
}
