// The strict floor of a copy by the interpreter: a fully static program started as the
// interpreter is (one argument, the command tail), copying SOURCE to DEST with
// copy_file_range, then syncing the file and its directory as the interpreter does before it
// tells a copy copied, and nothing else.
//
//   floor_static_copy "SOURCE DEST"
//
// Exits 1 when the copy did not happen whole, so that a floor that failed cannot pass for a
// fast one.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

bool SyncDirectoryOf(char* path) {
  char* slash = std::strrchr(path, '/');
  const char* directory = ".";
  if (slash == path) {
    directory = "/";
  } else if (slash != nullptr) {
    *slash = '\0';
    directory = path;
  }
  const int fd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  char* tail = argv[1];
  char* blank = std::strchr(tail, ' ');
  if (blank == nullptr) return 2;
  *blank = '\0';
  char* dest = blank + 1;
  const int in = ::open(tail, O_RDONLY | O_CLOEXEC);
  const int out = ::open(dest, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) return 1;
  ssize_t copied;
  while ((copied = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0)) > 0) {
  }
  ::close(in);
  const bool synced = ::fsync(out) == 0;
  return ::close(out) == 0 && copied == 0 && synced && SyncDirectoryOf(dest) ? 0 : 1;
}
