// Checks of what permissions deny, which root is never denied: run as root, the check runs in
// a forked child that has become the unprivileged user 65534 first; run as anyone else, it
// runs here. The directories the check reaches must be open to that user (TempDir's are).
#pragma once

#include <functional>
#include <string>

namespace testing_support {

struct UnprivilegedCheck {
  bool ran = false;     // false: the user could not be changed (see why_not)
  bool passed = false;  // what the check answered
  std::string why_not;
};

// `check` says on standard error what it found wrong; in a child its answer comes back
// through the exit code, so it must not use the test framework's assertions.
UnprivilegedCheck AsUnprivilegedUser(const std::function<bool()>& check);

}  // namespace testing_support
