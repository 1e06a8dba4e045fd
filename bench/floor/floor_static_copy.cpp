// The strict floor of a copy by the interpreter: a fully static program started as the
// interpreter is (one argument, the command tail), copying SOURCE to DEST with
// copy_file_range and nothing else.
//
//   floor_static_copy "SOURCE DEST"
//
// Exits 1 when the copy did not happen whole, so that a floor that failed cannot pass for a
// fast one.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  char* tail = argv[1];
  char* blank = std::strchr(tail, ' ');
  if (blank == nullptr) return 2;
  *blank = '\0';
  const int in = ::open(tail, O_RDONLY | O_CLOEXEC);
  const int out = ::open(blank + 1, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) return 1;
  ssize_t copied;
  while ((copied = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0)) > 0) {
  }
  ::close(in);
  return ::close(out) == 0 && copied == 0 ? 0 : 1;
}
