// Preloaded into a program's process, it stands for another program that cuts a file short
// while this one reads it: right after the program's first read, mapping or copy of the file
// CUT_FILE (its path as /proc/self/fd shows it), the file is cut to CUT_TO bytes and the note
// CUT_NOTE is made, so that the test knows the cut came while the file was being read.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool cut_done = false;

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Cuts CUT_FILE once, when `fd` is that file.
void CutIfTheFile(int fd) {
  if (cut_done || fd < 0) return;
  const char* file = std::getenv("CUT_FILE");
  const char* to = std::getenv("CUT_TO");
  if (file == nullptr || to == nullptr) return;
  char link[64];
  char path[4096];
  const int length = std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  if (length <= 0) return;
  const long got = ::syscall(SYS_readlink, link, path, sizeof path - 1);
  if (got <= 0) return;
  path[got] = '\0';
  if (std::strcmp(path, file) != 0) return;
  cut_done = true;
  if (::syscall(SYS_truncate, file, std::atoll(to)) != 0) return;
  if (const char* note = std::getenv("CUT_NOTE")) {
    const long made = ::syscall(SYS_openat, AT_FDCWD, note, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (made >= 0) ::syscall(SYS_close, made);
  }
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* into, size_t size) {
  static const auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
  const ssize_t got = real(fd, into, size);
  if (got > 0) CutIfTheFile(fd);
  return got;
}

void* mmap(void* at, size_t size, int protection, int flags, int fd, off_t offset) {
  static const auto real = Real<void* (*)(void*, size_t, int, int, int, off_t)>("mmap");
  void* area = real(at, size, protection, flags, fd, offset);
  if (area != MAP_FAILED) CutIfTheFile(fd);
  return area;
}

ssize_t copy_file_range(int from, off_t* from_offset, int to, off_t* to_offset, size_t size,
                        unsigned int flags) {
  static const auto real =
      Real<ssize_t (*)(int, off_t*, int, off_t*, size_t, unsigned int)>("copy_file_range");
  const ssize_t copied = real(from, from_offset, to, to_offset, size, flags);
  if (copied > 0) CutIfTheFile(from);
  return copied;
}

}  // extern "C"
