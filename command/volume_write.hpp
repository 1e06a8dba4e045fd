// One copy's hold on the FAT volume it writes, from the first look at the destination to the
// end of the copy (its flush, or the removal of what a failed or stopped copy wrote).
//
// One writer per volume: a second copy onto the same image or device waits for the hold (up
// to 30 seconds, scaled with the pauses by TOOLKIT_PAUSE_SCALE), saying on standard error who
// holds it, then gives up before it has written anything. The listing a copy decides by is
// taken under the hold, so it never shows another copy's half-made change.
//
// SIGTERM and SIGHUP that come meanwhile are taken only when the hold ends, once the copy has
// undone what a stopped copy must not leave: its temporary file, or a file under a new name
// that the copier was never told of. The interpreter never ends before its mtools command.
#pragma once

#include "volume/fat_volume.hpp"

namespace command {

class VolumeWrite {
 public:
  // Waits for the hold; when it cannot be had, says why (the line for USE.TXT) and !held().
  VolumeWrite(volume::FatVolume& volume, char drive);
  ~VolumeWrite();
  VolumeWrite(const VolumeWrite&) = delete;
  VolumeWrite& operator=(const VolumeWrite&) = delete;

  bool held() const { return held_; }
  // A stop came: Ctrl-C, SIGTERM or SIGHUP. The copy undoes what it must, then returns.
  static bool StopAsked();

 private:
  volume::FatVolume& volume_;
  bool held_ = false;
};

}  // namespace command
