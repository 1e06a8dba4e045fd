#include "output_file.hpp"
#include "board/interpreter_messages.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/replace_link.hpp"
#include "host/system_calls.hpp"
#include "messages.hpp"

namespace command {
namespace {

// The output of a copy that arrives: every copy says at least this much.
constexpr off_t kCopyOutput = static_cast<off_t>(board::message::kOneCopied.size() + 2);

// `fd`, a regular file longer than `length`, cut to it: 0, or the errno of the failure.
int CutLongerFile(int fd, off_t length) {
  struct stat st {};
  if (host::Fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode) || st.st_size <= length) return 0;
  return host::Ftruncate(fd, length) == 0 ? 0 : errno;
}

}  // namespace

int OpenOutputFile(const char* path, bool cut_now) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (cut_now ? O_TRUNC : 0);
  const int fd = files::OpenReplacingLink(path, flags, 0666);
  if (fd < 0 || cut_now) return fd;
  // Cut now to what any copy writes: the cut at the end then follows only a shorter output,
  // never a copy that arrived, and a cut that fails fails before anything is copied.
  if (const int error = CutLongerFile(fd, kCopyOutput); error != 0) {
    host::Close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int CutWhereWritten() noexcept {
  struct stat st {};
  if (host::Fstat(STDOUT_FILENO, &st) != 0) return errno;
  // A FIFO, a terminal or a device has no end to cut: it stays as it is.
  if (!S_ISREG(st.st_mode)) return 0;
  const off_t written = host::Lseek(STDOUT_FILENO, 0, SEEK_CUR);
  if (written < 0) return errno;
  return CutLongerFile(STDOUT_FILENO, written);
}

void CutStandardOutputWhereWritten() {
  const int saved = errno;
  CutWhereWritten();
  errno = saved;
}

}  // namespace command
