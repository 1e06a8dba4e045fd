// copyorder (and copyspcl, the special edition): puts a customer's order onto floppies.
#include <string_view>

#include "console/console.hpp"
#include "copying.hpp"
#include "edition.hpp"
#include "files/directory_lock.hpp"
#include "order_entry.hpp"
#include "order_table.hpp"
#include "run/dos_system.hpp"
#include "run/stop.hpp"
#include "start_up.hpp"

namespace {

constexpr std::string_view kUsage =
    "Usage: copyorder [MONO]\n"
    "Copies a checked order onto floppies: asks for the order (a file of name and directory\n"
    "number lines, or typed), copies each file through COMMAND.COM in the current directory,\n"
    "asks for a new floppy at each DISK line or when a copy does not arrive, and writes the\n"
    "customer's list files.lst. Reads the directory list DIRLIST. from the current directory.\n"
    "MONO: black and white. See copyorder(1).\n";

constexpr std::string_view kSpecialUsage =
    "Usage: copyspcl [MONO]\n"
    "Copies an order of name and directory path lines onto floppies, as copyorder does with\n"
    "directory numbers; checkspecial's found list is such an order. MONO: black and white.\n"
    "See copyspcl(1).\n";

copier::OrderTable order;

}  // namespace

int main(int argc, char** argv) {
  const run::Arguments args =
      run::StartProgram(argc, argv, copier::kSpecialEdition ? kSpecialUsage : kUsage);
  files::RunContext run;
  console::Console screen(run);
  files::HoldWorkingDirectory();  // its files are this run's alone, before any is written
  copier::StartUp(screen, run, args);
  const copier::OrderSource source = copier::AskOrderSource(screen);
  if (copier::TakeOrder(screen, run, source, order) == copier::EntryResult::kTooLarge) {
    copier::ShowOrderTooLarge(screen);
    run::EndProgram(1);  // refused: nothing copied, no files.lst written
  }
  switch (copier::CopyOrder(screen, run, order)) {
    case copier::RunEnd::kQuit:  // ended at a floppy question; files.lst has no closing line
      run::EndProgram(0);
    case copier::RunEnd::kFinished: run::EndProgram(0);
  }
}
