// Preloaded into an mtools command to make one of its writes fail, as a failing disk or a full
// file system fails it. mtools answers such a write with "Short write" and often exits 0: the
// tests see what the toolkit makes of that. The volume layer starts mtools with an environment
// of its own; a test has it preload this library by TOOLKIT_TEST_MTOOLS_PRELOAD, and sets
//   TOOLKIT_TEST_MTOOLS_FAULT="PROGRAM OFFSET ERRNO"
// for the command (mcopy, mformat) whose first write(2) into a regular file that covers byte
// OFFSET of the file fails with ERRNO (a number); no other write fails. ERRNO -1 drops that
// write instead, as a medium that loses a write does: it is told as done, and nothing is written.
// Written in C: it must bring no C++ run time into mtools.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static bool fired;

static int FaultFor(int fd, size_t count) {
  const char* setting = getenv("TOOLKIT_TEST_MTOOLS_FAULT");
  char program[64];
  long long offset = -1;
  int error = 0;
  if (fired || !setting || sscanf(setting, "%63s %lld %d", program, &offset, &error) != 3 ||
      strcmp(program, program_invocation_short_name) != 0)
    return 0;
  struct stat st;
  if (syscall(SYS_fstat, fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  const long long at = (long long)syscall(SYS_lseek, fd, 0, SEEK_CUR);
  if (at < 0 || offset < at || offset >= at + (long long)count) return 0;
  fired = true;
  return error;
}

ssize_t write(int fd, const void* buffer, size_t count) {
  static __typeof__(&write) real = NULL;
  if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "write");
  const int error = FaultFor(fd, count);
  if (error < 0) return (ssize_t)count;
  if (error) {
    errno = error;
    return -1;
  }
  return real(fd, buffer, count);
}
