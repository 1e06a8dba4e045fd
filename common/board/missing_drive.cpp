#include "missing_drive.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console.hpp"
#include "dos_names.hpp"
#include "printable_text.hpp"
#include "run_error.hpp"
#include "write_all.hpp"

namespace dos {
namespace {

unsigned told_drives = 0;  // bit n: drive 'A' + n, in the order below
char told_order[26] = {};
int told_count = 0;
bool told_set[26] = {};  // the drive's variable was set (to no directory)

std::string Note(char drive, bool set) {
  const std::string variable = std::string("DOS_DRIVE_") + drive;
  return std::string("Drive ") + drive + ": " +
         (set ? "is not there: " + variable + " names no directory."
              : "is not mapped: set " + variable + " to its directory.");
}

}  // namespace

bool TellMissingDrive(std::string_view dos_name) {
  const HostName resolved = ResolveDosName(dos_name);
  if (!resolved.drive_missing) return false;
  const char drive = FoldCase(dos_name[0]);  // a missing drive means the name starts "X:"
  const unsigned bit = 1u << (drive - 'A');
  if (told_drives & bit) return true;
  told_drives |= bit;

  const std::string variable = std::string("DOS_DRIVE_") + drive;
  const char* mapped = std::getenv(variable.c_str());
  const bool set = mapped != nullptr && *mapped != '\0';
  told_order[told_count] = drive;
  told_set[drive - 'A'] = set;
  ++told_count;
  if (console::Column() != 1) console::LineEnd();
  console::Write(Note(drive, set));
  // With no terminal the console is standard error already.
  if (console::HasTerminal() && !console::IsOwnTerminal(STDERR_FILENO)) {
    std::string line(ProgramName());
    line += ": drive ";
    line += drive;
    line += set ? ": " + variable + "=" + PrintableText(mapped) + " names no directory"
                : ": not mapped; set " + variable + " to the host directory that stands for it";
    line += '\n';
    WriteAll(STDERR_FILENO, line);
  }
  return true;
}

void RetellMissingDrives() {
  for (int i = 0; i < told_count; ++i) {
    if (console::Column() != 1) console::LineEnd();
    console::WriteLine(Note(told_order[i], told_set[told_order[i] - 'A']));
  }
}

}  // namespace dos
