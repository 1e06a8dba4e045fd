// A system call that may wait for as long as another program likes (opening a FIFO, reading or
// writing one): Ctrl-C still ends the wait at once (SIGTERM and SIGHUP end the program from
// their handler anyway).
#pragma once

#include <cerrno>

#include "host/interrupted_call.hpp"
#include "run/stop.hpp"

namespace run {

// As RetryInterrupted, for a call that may wait: a Ctrl-C pending before it or coming while it
// waits is the Ctrl-Break stop, at once. `call` must be the bare system call and nothing more,
// since the stop may run from the signal handler while it waits.
template <typename Call>
auto WaitUnlessStopped(Call call) -> decltype(call()) {
  for (;;) {
    BeginStoppableWait();
    const auto result = call();
    const int saved = errno;
    EndStoppableWait();
    errno = saved;
    if (result != -1 || saved != EINTR) return result;
  }
}

}  // namespace run
