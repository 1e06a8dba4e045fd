// A drive that is not there (its DOS_DRIVE_X not set, or naming no directory) makes every
// file on it "not found", which would pass for a true answer. A program that looks for files
// tells the operator instead, once per drive, which variable to set: on the console, and on
// standard error too when the console is a terminal that standard error is not (a log).
// Report files are not touched: what is missing is still reported as missing.
#pragma once

#include <array>
#include <string_view>

#include "console/console.hpp"

namespace names {
struct Names;
}  // namespace names

namespace board {

// The notes one run has told, in the order it told them. The program holds it for its run.
class MissingDriveNotes {
 public:
  // When `dos_name` (a directory to be searched, or a file looked for) lies on a drive that
  // is not there, and this drive was not told yet: writes the note, on a fresh line of the
  // console with the cursor left at its end. True whenever the drive is not there. Never
  // stops.
  bool Tell(console::Console& screen, names::Names& names, std::string_view dos_name);

  // Writes every note told so far again, each on a line of its own, on the console only:
  // for a closing screen, after the screen that showed them was cleared.
  void Retell(console::Console& screen) const;

 private:
  unsigned told_drives_ = 0;  // bit n: drive 'A' + n, in the order below
  std::array<char, 26> told_order_{};
  int told_count_ = 0;
  std::array<bool, 26> told_set_{};  // the drive's variable was set (to no directory)
};

}  // namespace board
