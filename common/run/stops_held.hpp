// Holds SIGTERM and SIGHUP back while it lives: a few steps that must happen together (a
// child's start and its record, a name that comes or goes, a write and the count of what it
// took) are never split by the stop those signals make. A signal that came meanwhile is taken
// when the hold ends.
#pragma once

#include <csignal>

#include "host/system_calls.hpp"

namespace run {

class StopsHeld {
 public:
  StopsHeld() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    host::Sigprocmask(SIG_BLOCK, &stops, &previous_);
  }
  ~StopsHeld() { host::Sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  StopsHeld(const StopsHeld&) = delete;
  StopsHeld& operator=(const StopsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace run
