#include "unprivileged.hpp"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace testing_support {
namespace {

constexpr uid_t kNobody = 65534;
constexpr int kPassed = 0, kFailed = 1, kNotDropped = 3;

}  // namespace

UnprivilegedCheck AsUnprivilegedUser(const std::function<bool()>& check) {
  UnprivilegedCheck result;
  if (::geteuid() != 0) {
    result.ran = true;
    result.passed = check();
    return result;
  }
  std::fflush(nullptr);  // nothing buffered here is written twice
  const pid_t child = ::fork();
  if (child < 0) {
    result.why_not = std::string("fork: ") + std::strerror(errno);
    return result;
  }
  if (child == 0) {
    // The groups first: once the user is changed, they may no longer be changed.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0) {
      std::fprintf(stderr, "cannot become user %u: %s\n", kNobody, std::strerror(errno));
      ::_exit(kNotDropped);
    }
    const bool passed = check();
    std::fflush(nullptr);
    ::_exit(passed ? kPassed : kFailed);  // no destructors: the parent's files are its own
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNotDropped) {
    result.why_not = "root cannot become an unprivileged user here";
    return result;
  }
  result.ran = true;
  result.passed = WIFEXITED(status) && WEXITSTATUS(status) == kPassed;
  return result;
}

}  // namespace testing_support
