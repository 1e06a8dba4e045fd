// Loaded into a program under test (LD_PRELOAD): makes chosen calls of tcsetattr fail once.
// TOOLKIT_FAIL_TCSETATTR="N:ERRNO[,N:ERRNO...]" fails the Nth call (from 1) with that error
// and changes nothing; every other call goes through.
#include <dlfcn.h>
#include <termios.h>

#include <cerrno>
#include <cstdlib>

namespace {

int calls = 0;

// The error for this call, or 0 when it is not one to fail.
int FailureFor(int call) {
  const char* plan = std::getenv("TOOLKIT_FAIL_TCSETATTR");
  while (plan != nullptr && *plan != '\0') {
    char* end = nullptr;
    const long number = std::strtol(plan, &end, 10);
    if (end == nullptr || *end != ':') return 0;
    const long error = std::strtol(end + 1, &end, 10);
    if (number == call) return static_cast<int>(error);
    plan = *end == ',' ? end + 1 : nullptr;
  }
  return 0;
}

}  // namespace

extern "C" int tcsetattr(int fd, int actions, const struct termios* mode) {
  using Real = int (*)(int, int, const struct termios*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"));
  if (const int error = FailureFor(++calls); error != 0) {
    errno = error;
    return -1;
  }
  return real(fd, actions, mode);
}
