// SIGTERM and SIGHUP held back for a short step that a stop must see either not begun or
// done: a name that comes or goes, a write and the count of what it took.
#pragma once

#include <csignal>

namespace dos {

class StopsHeld {
 public:
  StopsHeld() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    sigprocmask(SIG_BLOCK, &stops, &previous_);
  }
  ~StopsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  StopsHeld(const StopsHeld&) = delete;
  StopsHeld& operator=(const StopsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace dos
