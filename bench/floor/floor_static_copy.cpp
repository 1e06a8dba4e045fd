// The strict floor of a copy by the interpreter: a fully static program started as the
// interpreter is (one argument, the command tail), making the copy the interpreter must make
// and nothing else. A copy that arrives whole or not at all, whatever stops the program, and
// is on the disk when told copied, needs at least: an unnamed file in the destination's
// directory, the bytes by copy_file_range, the source's times, the file synced, then its
// name (linkat), then the directory synced. Writing under the final name instead would leave
// half a file there when the copy is killed or the disk fills.
//
//   floor_static_copy "SOURCE DEST"
//
// Exits 1 when the copy did not happen whole, so that a floor that failed cannot pass for a
// fast one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// The directory part of `path` ("." when there is none), written into `directory`.
void DirectoryOf(const char* path, char* directory, std::size_t room) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::snprintf(directory, room, ".");
  } else if (slash == path) {
    std::snprintf(directory, room, "/");
  } else {
    std::snprintf(directory, room, "%.*s", static_cast<int>(slash - path), path);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  char* tail = argv[1];
  char* blank = std::strchr(tail, ' ');
  if (blank == nullptr) return 2;
  *blank = '\0';
  const char* dest = blank + 1;
  char directory[4096];
  DirectoryOf(dest, directory, sizeof directory);
  const int in = ::open(tail, O_RDONLY | O_CLOEXEC);
  const int out = ::open(directory, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  struct stat source {};
  if (in < 0 || out < 0 || ::fstat(in, &source) != 0) return 1;
  ssize_t copied;
  while ((copied = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0)) > 0) {}
  ::close(in);
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  bool made = copied == 0 && ::futimens(out, times) == 0 && ::fsync(out) == 0;
  char unnamed[32];
  std::snprintf(unnamed, sizeof unnamed, "/proc/self/fd/%d", out);
  made = made && ::linkat(AT_FDCWD, unnamed, AT_FDCWD, dest, AT_SYMLINK_FOLLOW) == 0;
  made = ::close(out) == 0 && made;
  const int dir = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  made = made && dir >= 0 && ::fsync(dir) == 0;
  if (dir >= 0) ::close(dir);
  return made ? 0 : 1;
}
