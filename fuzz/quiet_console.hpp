// For targets that go through the console: with no terminal its text goes to standard error,
// which is sent to /dev/null while the code under test runs; the sanitizers report on a copy
// of the real standard error. A controlling terminal would get the screen itself, so such a
// target refuses to run with one (make fuzz starts the targets with setsid).
#pragma once

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzzing {

class QuietConsole {
 public:
  explicit QuietConsole(const char* target) {
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
    if (tty >= 0) {
      std::fprintf(stderr, "run %s without a controlling terminal: setsid %s ...\n", target,
                   target);
      std::exit(1);
    }
    report_fd_ = ::dup(STDERR_FILENO);
    quiet_fd_ = ::open("/dev/null", O_WRONLY);
    if (report_fd_ < 0 || quiet_fd_ < 0) std::abort();
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(report_fd_)));
  }
  void Quiet() const { ::dup2(quiet_fd_, STDERR_FILENO); }
  void Loud() const { ::dup2(report_fd_, STDERR_FILENO); }

 private:
  int report_fd_ = -1;
  int quiet_fd_ = -1;
};

}  // namespace fuzzing
