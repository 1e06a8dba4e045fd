/*
 * Notes once for each drive letter that no directory or FAT volume stands behind it, and can
 * repeat those notes later. Tell() answers whether the drive is missing, not whether it wrote
 * something, so a repeat is silent but still true. The order and the wording chosen at the first
 * telling are kept, and Retell() works from these without looking at the drives again.
 */
#include "board/missing_drive.hpp"

#include <unistd.h>

#include <string>

#include "base/printable_text.hpp"
#include "console/console.hpp"
#include "host/write_all.hpp"
#include "names/drive_map.hpp"
#include "names/names.hpp"
#include "run/run_error.hpp"

namespace board {
namespace {

std::string Note(char drive, bool set) {
  const std::string variable = names::DriveVariable(drive);
  return std::string("Drive ") + drive + ": " +
         (set ? "is not there: " + variable + " names no directory."
              : "is not mapped: set " + variable + " to its directory.");
}

}  // namespace

bool MissingDriveNotes::Tell(console::Console& screen, names::Names& names,
                             std::string_view dos_name) {
  const char drive = names::DriveLetterOf(dos_name);
  if (drive == '\0') return false;
  // A directory or a FAT volume holds the files looked for; any other drive holds none.
  const names::Drive& mapped = names.drives.RecheckedDrive(drive);
  if (mapped.is_directory() || mapped.kind == names::DriveKind::kFatVolume) return false;
  // One bit for each letter from A: drive C is bit 2, value 4. The test below lets a letter into
  // told_order_ once at the most.
  const unsigned bit = 1u << (drive - 'A');
  if (told_drives_ & bit) return true;
  told_drives_ |= bit;

  const std::string variable = names::DriveVariable(drive);
  const bool set = mapped.absence != names::DriveAbsence::kUnset;
  told_order_[told_count_] = drive;
  told_set_[drive - 'A'] = set;
  ++told_count_;
  if (screen.Column() != 1) screen.LineEnd();
  screen.Write(Note(drive, set));
  // With no terminal the console is standard error already.
  if (screen.HasTerminal() && !screen.IsOwnTerminal(STDERR_FILENO)) {
    std::string line(run::ProgramName());
    line += ": drive ";
    line += drive;
    // The note on the screen names only the variable; this line shows its path as well, so control
    // bytes are made visible first: an escape byte comes out as "\x1B".
    line += set ? ": " + variable + "=" + base::PrintableText(mapped.path) + " names no directory"
                : ": not mapped; set " + variable + " to the host directory that stands for it";
    line += '\n';
    host::WriteAll(STDERR_FILENO, line);
  }
  return true;
}

void MissingDriveNotes::Retell(console::Console& screen) const {
  for (int i = 0; i < told_count_; ++i) {
    if (screen.Column() != 1) screen.LineEnd();
    const char drive = told_order_[i];
    screen.WriteLine(Note(drive, told_set_[drive - 'A']));
  }
}

}  // namespace board
