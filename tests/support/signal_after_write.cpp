// Preloaded into a program under test (LD_PRELOAD): raises a signal right after the Nth
// write(2) that a regular file took, as a signal would that arrives at that very moment.
//
//   TEST_SIGNAL_AFTER_WRITE=SIGNAL:N    for example "15:2", SIGTERM after the second write
//
// Only the calls the program makes through the C library's write are counted; a signal the
// program holds back arrives when it lets it through, as a real one would.
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

namespace {

int signal_number = 0;
long writes_left = 0;

__attribute__((constructor)) void ReadSetting() {
  const char* setting = std::getenv("TEST_SIGNAL_AFTER_WRITE");
  if (setting == nullptr) return;
  char* rest = nullptr;
  signal_number = static_cast<int>(std::strtol(setting, &rest, 10));
  if (rest == nullptr || *rest != ':') {
    signal_number = 0;
    return;
  }
  writes_left = std::strtol(rest + 1, nullptr, 10);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  const long put = ::syscall(SYS_write, fd, bytes, count);
  if (put > 0 && signal_number != 0 && writes_left > 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && --writes_left == 0)
      ::raise(signal_number);
  }
  return static_cast<ssize_t>(put);
}
