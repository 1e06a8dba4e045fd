// checkorder [ORDER [FOUND]]
//
// Looks for every name of the order in each of the board's numbered directories 1 to 110,
// writes each hit as a pair of lines (the name, the directory number) to FOUND, and adds a
// dated block naming what no directory holds to "findfil.not". The directories' paths come
// from the board's directory list through the temporary file "usef.txt".
#include <string>
#include <string_view>

#include "base/counted_table.hpp"
#include "base/short_string.hpp"
#include "board/dir_list.hpp"
#include "console/console.hpp"
#include "files/directory_lock.hpp"
#include "files/run_context.hpp"
#include "files/text_file.hpp"
#include "names/scratch_file.hpp"
#include "order.hpp"
#include "report.hpp"
#include "run/dos_system.hpp"
#include "run/stop.hpp"
#include "search.hpp"

namespace {

constexpr std::string_view kUsage =
    "Usage: checkorder [ORDER [FOUND]]\n"
    "Checks a caller's order (one file name a line) against the board's numbered directories\n"
    "listed in R:\\ARLO\\DIRLIST., writes the hits to FOUND as name and directory number\n"
    "pairs and adds what is missing to findfil.not. Without ORDER the order is read from\n"
    "standard input, without FOUND the list goes to standard output.\n"
    "Drives: DOS_DRIVE_R, and those the list names (DOS_DRIVE_N, ...). See checkorder(1).\n";

constexpr std::string_view kExportName = "usef.txt";

checkers::Order order;
// Directory n's path as read from line n of "usef.txt"; numbers past its last line are
// unreached and have no path.
using NumberedDirTable = base::CountedTable<base::String255, board::kDirectoryCount>;
NumberedDirTable numbered_dirs;

void ReadNumberedDirs(files::RunContext& run) {
  files::TextFile paths;
  paths.Assign(run, kExportName);
  paths.Reset();
  while (!paths.Eof()) {
    const std::string_view line = paths.ReadLineView();
    // Lines past the 110th name no directory: read and dropped.
    numbered_dirs.Add(line);
  }
  paths.Close();
  paths.Erase();
}

// A path with "?" is a directory the list marks as not there. A directory without a path is
// skipped too: its names would be looked up in the current directory, among the operator's
// own files.
bool Searchable(std::size_t number) {
  const std::string_view path = numbered_dirs.At(number).view();
  return !path.empty() && path.find('?') == std::string_view::npos;
}

// The list is exported up to its last number only, so a directory it named before a line
// with a lower number is never searched, and its files come out "not found". The closing
// screen says which and why, so that the operator can put the list in order.
void TellUnsearched(console::Console& screen, const board::DirListExport& exported) {
  if (exported.left_out.none()) return;
  std::string numbers;  // ranges: "8-20, 25"
  bool several = false;
  for (int first = 1; first <= board::kDirectoryCount; ++first) {
    if (!exported.left_out[first]) continue;
    int last = first;
    while (last < board::kDirectoryCount && exported.left_out[last + 1]) ++last;
    several = several || last > first || !numbers.empty();
    if (!numbers.empty()) numbers += ", ";
    numbers += run::IntToText(first);
    if (last > first) numbers += "-" + run::IntToText(last);
    first = last;
  }
  screen.WriteLine(std::string("Not searched: ") + (several ? "directories " : "directory ") +
                   numbers + " of R:\\ARLO\\DIRLIST.");
  screen.WriteLine("Its last directory is " + run::IntToText(exported.last_clean) +
                   ": the list is searched up to its last number only.");
}

}  // namespace

int main(int argc, char** argv) {
  const run::Arguments args = run::StartProgram(argc, argv, kUsage);
  files::RunContext run;
  console::Console screen(run);
  files::HoldWorkingDirectory();  // its files are this run's alone, before any is written
  const run::Date date = run::Today();
  checkers::StartScreen(screen);
  if (!checkers::LoadOrder(run, order, args.ParamStr(1))) {
    checkers::ShowLongOrderRefusal(screen, checkers::Checker::kNumbered);
    run::EndProgram(1);
  }

  board::DirListExport exported;
  {
    // Any stop on the way takes the export away: a later run must not read this one's paths.
    const names::ScratchFile export_file(run.names, kExportName);
    exported = board::ExportDirList(run, kExportName);
    ReadNumberedDirs(run);
  }

  board::MissingDriveNotes missing_drives;
  files::TextFile found_list;
  found_list.Assign(run, args.ParamStr(2));
  found_list.Rewrite({.whole = true});  // the copier must never take a list cut short
  for (std::size_t number = 1; number <= board::kDirectoryCount; ++number) {
    if (!Searchable(number)) continue;
    const std::string number_text = run::IntToText(static_cast<long>(number));
    screen.LineEnd();
    screen.Write("Searching Directory #" + number_text + "... ");  // in one write
    checkers::SearchDirectory(screen, run, order, numbered_dirs.At(number).view(), number_text,
                              found_list, missing_drives);
  }
  found_list.Close();
  checkers::WriteNotFoundReport(screen, run, order, date, checkers::Checker::kNumbered, args,
                                missing_drives);
  TellUnsearched(screen, exported);
  run::EndProgram(0);
}
