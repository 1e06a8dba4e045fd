// Pauses: real sleeps, scaled by the environment variable TOOLKIT_PAUSE_SCALE (a factor, 0 to
// skip them; unset or not a number: 1) so tests can shorten them.
#pragma once

namespace run {

void Sleep(unsigned milliseconds);

}  // namespace run
