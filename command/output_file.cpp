#include "output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "replace_link.hpp"
#include "system_calls.hpp"

namespace command {

int OpenOutputFile(const char* path, bool cut_now) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (cut_now ? O_TRUNC : 0);
  return dos::OpenReplacingLink(path, flags, 0666);
}

void CutStandardOutputWhereWritten() {
  const int saved = errno;
  const off_t written = host::Lseek(STDOUT_FILENO, 0, SEEK_CUR);
  // A FIFO or a terminal has no place (lseek fails), a device no size: either stays as it is.
  if (written >= 0) {
    struct stat st {};
    if (host::Fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > written)
      while (host::Ftruncate(STDOUT_FILENO, written) != 0 && errno == EINTR) {
      }
  }
  errno = saved;
}

}  // namespace command
