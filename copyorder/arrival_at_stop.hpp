// A copy under way when the run is stopped (SIGTERM, SIGHUP, Ctrl-C, a run-time error) must
// leave files.lst and the floppy agreeing: a copy the interpreter reported done (exit code 0)
// and standing on the floppy gets its line in files.lst before the stop; any other copy there
// is taken away again. A file of that name that was there before the copy (left by an
// earlier order) is never touched.
#pragma once

#include <string_view>

#include "text_file.hpp"

namespace copier {

// Before the interpreter is started: the line files.lst gets if the copy arrives, and the
// host path the copy will stand under, or "" for a copy onto a FAT disk, which the
// interpreter reports done only once the disk holds it (and leaves nothing of a copy it did not
// finish but what its tools leave: see the README). Adds the stop hook on first use.
void ExpectArrival(dos::TextFile& list, std::string_view list_line, std::string_view target);

// Once the copy is settled by the run itself, before its line is written (with the stops
// held, see stops_held.hpp): the stop has nothing more to do for it.
void ArrivalSettled();

}  // namespace copier
