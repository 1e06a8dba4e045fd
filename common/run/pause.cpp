#include "run/pause.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "host/system_calls.hpp"
#include "run/stop.hpp"

namespace run {
namespace {

// Read at each pause (a pause is rare and long): the environment as the run has it now.
double Scale() {
  const char* text = host::Getenv("TOOLKIT_PAUSE_SCALE");
  if (text == nullptr || *text == '\0') return 1.0;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (*end != '\0' || !std::isfinite(value) || value < 0) return 1.0;
  return value;
}

}  // namespace

void Sleep(unsigned milliseconds) {
  const double seconds = milliseconds * Scale() / 1000.0;
  if (seconds <= 0) return;
  timespec left{static_cast<std::time_t>(seconds),
                static_cast<long>((seconds - std::floor(seconds)) * 1e9)};
  // Ctrl-C ends the pause at once; the run stops at its next console operation.
  while (host::Nanosleep(&left, &left) != 0 && errno == EINTR) {
    if (CtrlBreakPending()) return;
  }
}

}  // namespace run
