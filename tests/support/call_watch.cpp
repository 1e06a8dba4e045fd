// Preloaded into a program under test (LD_PRELOAD) to see a few of its system calls, in the
// order they are made (a fault put into a call is the fault library's, tests/fault):
//
//   TEST_CALL_LOG=PATH                appends a line to PATH for every fsync ("fsync regular
//                                     /the/file", "fsync directory /the/dir"), rename
//                                     ("rename FROM TO"), link ("link TO") and write to
//                                     standard output
//                                     ("write standard output"), in the order they are made
//
// Only calls made through the C library are seen.
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

const char* call_log = nullptr;

__attribute__((constructor)) void ReadSettings() { call_log = std::getenv("TEST_CALL_LOG"); }

void Log(const char* first, const char* second = "", const char* third = "") {
  if (call_log == nullptr) return;
  const long fd =
      ::syscall(SYS_openat, AT_FDCWD, call_log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[3 * PATH_MAX + 8];
  const int length = snprintf(line, sizeof line, "%s%s%s%s%s\n", first, *second ? " " : "", second,
                              *third ? " " : "", third);
  if (length > 0) ::syscall(SYS_write, fd, line, static_cast<std::size_t>(length));
  ::syscall(SYS_close, fd);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  const long put = ::syscall(SYS_write, fd, bytes, count);
  if (fd == STDOUT_FILENO && put > 0) Log("write standard output");
  return static_cast<ssize_t>(put);
}

extern "C" int fsync(int fd) {
  const long result = ::syscall(SYS_fsync, fd);
  if (call_log != nullptr) {
    char link[32];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX] = {};
    if (::readlink(link, path, sizeof path - 1) < 0) std::strcpy(path, "?");
    struct stat st {};
    ::fstat(fd, &st);
    Log("fsync", S_ISDIR(st.st_mode) ? "directory" : "regular", path);
  }
  return static_cast<int>(result);
}

extern "C" int rename(const char* from, const char* to) {
  const long result = ::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to);
  if (result == 0) Log("rename", from, to);
  return static_cast<int>(result);
}

extern "C" int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  const long result = ::syscall(SYS_linkat, from_dir, from, to_dir, to, flags);
  if (result == 0) Log("link", to);
  return static_cast<int>(result);
}
