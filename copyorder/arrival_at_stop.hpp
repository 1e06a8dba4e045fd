// A copy under way when the run is stopped (SIGTERM, SIGHUP, Ctrl-C, a run-time error) must
// leave files.lst and the floppy agreeing: a copy the interpreter reported done (exit code 0)
// and standing on the floppy gets its line in files.lst before the stop; any other copy there
// is taken away again. A file of that name that was there before the copy (left by an
// earlier order) is never touched while the copy is unsettled. A copy that arrived and whose
// line cannot be written is taken off the floppy again.
#pragma once

#include <string_view>

#include "files/text_file.hpp"
#include "volume/fat_volume.hpp"

namespace copier {

// Before the interpreter is started onto a directory drive: the line files.lst gets if the
// copy arrives, and the host path the copy will stand under. Adds the stop hook on first use.
void ExpectArrival(files::TextFile& list, std::string_view list_line, std::string_view target);

// Before the interpreter is started onto a FAT disk. The copier holds SIGTERM and SIGHUP back
// for the whole copy there (see copying.cpp), so this stop comes from the run itself (Ctrl-C
// or a run-time error) and may use the disk's tools: a copy the interpreter reported done is
// listed, and is taken off `disk` again ("::/DIR/NAME" is `path_on_disk`) when its line
// cannot be written. `disk` is nullptr where no disk could be looked at before the copy.
void ExpectArrivalOnVolume(files::TextFile& list, std::string_view list_line,
                           volume::FatVolume* disk, std::string_view path_on_disk);

// The copy arrived and its line is being written: a stop now (the line could not be written)
// takes the copy away again. A FAT copy names the disk it arrived on, which may be another
// than the one expected.
void LineOwed();
void LineOwedOnVolume(volume::FatVolume& disk, std::string_view path_on_disk);

// Once the copy is settled by the run itself and its line written (with the stops held, see
// stops_held.hpp): the stop has nothing more to do for it.
void ArrivalSettled();

}  // namespace copier
