// System calls that a signal may cut short (EINTR). No program here asks for that: a call cut
// short is made again. The seam does so for every call where that is right
// (system_calls.hpp); a caller uses this for the few it leaves alone, such as a read of a file
// that is known to be no pipe. A call that may wait for as long as another program likes
// (opening a FIFO, reading or writing one) is made through WaitUnlessStopped
// (stoppable_wait.hpp) instead, so that Ctrl-C still ends the wait at once.
#pragma once

#include <cerrno>
#include <type_traits>

namespace host {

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

}  // namespace host
