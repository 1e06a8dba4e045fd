// The image floppy new makes is this run's own until it is in the drive: every stop before
// then (SIGTERM, SIGHUP, Ctrl-C, an error) removes it again, so that a stopped or failed run
// leaves nothing it made, and the same command can be given again.
#pragma once

#include <string>

namespace floppy {

// Creates `path` (it must not exist), read and write, and marks it as this run's own; the
// stops are held between the two, so none finds the file there and unmarked. The descriptor,
// or -1 with errno set.
int CreateOwnImage(const std::string& path);

// The image is in the drive: no stop takes it away any more. Called with the stops held, in
// the same hold as the rename that put it in.
void KeepOwnImage();

// Removes the image now (the run failed) and forgets it; false, with errno set, when the
// removal failed.
bool RemoveOwnImage();

}  // namespace floppy
