/*
 * Takes the volume's write hold in the constructor and ends it in the destructor, so it lasts as
 * long as the object. Stops are deferred over the same span, so a copy has to ask StopAsked
 * itself. Without the hold, held_ stays false and the destructor does nothing.
 */
#include "volume_write.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/printable_text.hpp"
#include "host/write_all.hpp"
#include "messages.hpp"
#include "run/pause.hpp"
#include "run/stop.hpp"

namespace command {
namespace {

// The last try gives up without a pause, so the longest wait is 299 pauses of 100 ms, before
// scaling.
constexpr int kTries = 300;
constexpr unsigned kPauseBetweenTries = 100;  // milliseconds

std::string HolderOf(const volume::FatVolume& volume) {
  const std::string holder = volume.Holder();
  return holder.empty() ? "another program" : base::PrintableText(holder);
}

}  // namespace

VolumeWrite::VolumeWrite(volume::FatVolume& volume, char drive) : volume_(volume) {
  const std::string name = "drive " + std::string(1, drive) + ":";
  for (int attempt = 1;; ++attempt) {
    if (volume_.TryHoldForWriting()) break;
    if (errno != EWOULDBLOCK) break;  // a file that takes no locks is written without one
    if (attempt == 1)
      host::WriteAll(STDERR_FILENO, std::string(run::ProgramName()) + ": " + name + " in use by " +
                                        HolderOf(volume_) + "; waiting\n");
    if (attempt == kTries) {
      Say("D" + name.substr(1) + " is in use by " + HolderOf(volume_) + "; nothing was copied.");
      return;
    }
    run::Sleep(kPauseBetweenTries);
    run::CheckCtrlBreak();
  }
  // Also reached when the file takes no locks: held() means the copy may go on.
  held_ = true;
  volume_.Changed();  // a listing taken before the hold may show another copy half made
  run::BeginDeferredStops();
}

VolumeWrite::~VolumeWrite() {
  if (!held_) return;
  volume_.EndHold();
  run::EndDeferredStops();
}

bool VolumeWrite::StopAsked() { return run::CtrlBreakPending() || run::StopDeferred(); }

}  // namespace command
