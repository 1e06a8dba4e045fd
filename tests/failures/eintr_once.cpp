// Preloaded into a program's process: the first call of the C library function named by
// FAIL_ONCE_WITH_EINTR (open, ftruncate, dup2) fails with EINTR, as a signal that came while
// it waited would make it fail; every later call goes through. When it has failed one, the
// file named by FAIL_ONCE_NOTE is made, so the test knows the program came to that call.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

bool failed_once = false;

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// True once, for the first call of `family`; the note is made then.
bool FailNow(const char* family) {
  if (failed_once) return false;
  const char* chosen = std::getenv("FAIL_ONCE_WITH_EINTR");
  if (chosen == nullptr || std::strcmp(chosen, family) != 0) return false;
  failed_once = true;
  if (const char* note = std::getenv("FAIL_ONCE_NOTE")) {
    using OpenFunction = int (*)(const char*, int, ...);
    static const auto real_open = Real<OpenFunction>("open");
    const int fd = real_open(note, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  errno = EINTR;
  return true;
}

mode_t ModeOf(int flags, va_list& rest) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(rest, mode_t) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = ModeOf(flags, rest);
  va_end(rest);
  if (FailNow("open")) return -1;
  static const auto real = Real<int (*)(const char*, int, ...)>("open");
  return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list rest;
  va_start(rest, flags);
  const mode_t mode = ModeOf(flags, rest);
  va_end(rest);
  if (FailNow("open")) return -1;
  static const auto real = Real<int (*)(const char*, int, ...)>("open64");
  return real(path, flags, mode);
}

int ftruncate(int fd, off_t length) {
  if (FailNow("ftruncate")) return -1;
  static const auto real = Real<int (*)(int, off_t)>("ftruncate");
  return real(fd, length);
}

int ftruncate64(int fd, off_t length) {
  if (FailNow("ftruncate")) return -1;
  static const auto real = Real<int (*)(int, off_t)>("ftruncate64");
  return real(fd, length);
}

int dup2(int from, int to) {
  if (FailNow("dup2")) return -1;
  static const auto real = Real<int (*)(int, int)>("dup2");
  return real(from, to);
}

}  // extern "C"
