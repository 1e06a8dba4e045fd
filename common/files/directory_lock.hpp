// One working directory, one run. The programs meet in their working directory through files
// of fixed names ("usef.txt", "files.lst", "USE.TXT", "KOPALO.TXT", the reports, the found
// lists and letters): two runs there at once would mix them. Each program holds the working
// directory for its whole run, before it writes anything; a second run waits a little for it
// (up to 3 seconds, shortened with the pauses by TOOLKIT_PAUSE_SCALE), then stops with the
// run-time error 5, naming the program that holds it.
//
// The hold is an advisory lock on the directory itself (no file is made for it), released
// by the system whenever the run ends, even when it is killed. A directory that cannot be
// locked at all (a file system without locks) is used without one. Child programs started
// by the copier (COMMAND.COM) work under their parent's hold.
#pragma once

#include "base/source_place.hpp"

namespace files {

void HoldWorkingDirectory(base::SourcePlace where = base::SourcePlace::current());

}  // namespace files
