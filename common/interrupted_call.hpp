// System calls that a signal may cut short (EINTR). No program here asks for that: a call cut
// short is made again. A call that may wait for as long as another program likes (opening a
// FIFO, reading or writing one) is made through WaitUnlessStopped instead, so that Ctrl-C
// still ends the wait at once (SIGTERM and SIGHUP end the program from their handler anyway).
#pragma once

#include <cerrno>
#include <type_traits>

#include "stop.hpp"

namespace dos {

// `call` returns -1 (or a null pointer) and sets errno when it fails, as a system call does.
template <typename Call>
auto RetryInterrupted(Call call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    bool failed;
    if constexpr (std::is_pointer_v<decltype(result)>)
      failed = result == nullptr;
    else
      failed = result == -1;
    if (!failed || errno != EINTR) return result;
  }
}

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

}  // namespace dos
