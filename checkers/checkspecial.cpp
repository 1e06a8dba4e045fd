// checkspecial [ORDER [FOUND]]
//
// Checks an order like checkorder, over the directories listed one path per line in
// "FINDSPC.DRS" instead of the board's numbered ones: each hit is the pair (the name, the
// path as listed), and the dated block of missing names goes to "findspc.not".
#include <cstddef>
#include <string_view>

#include "base/counted_table.hpp"
#include "base/short_string.hpp"
#include "console/console.hpp"
#include "files/directory_lock.hpp"
#include "files/text_file.hpp"
#include "listed_dirs.hpp"
#include "order.hpp"
#include "report.hpp"
#include "run/dos_system.hpp"
#include "run/stop.hpp"
#include "search.hpp"

namespace {

constexpr std::string_view kUsage =
    "Usage: checkspecial [ORDER [FOUND]]\n"
    "Checks a caller's order (one file name a line) against the directories listed in\n"
    "FINDSPC.DRS, writes the hits to FOUND as name and path pairs and adds what is missing\n"
    "to findspc.not. Without ORDER the order is read from standard input, without FOUND the\n"
    "list goes to standard output. See checkspecial(1).\n";

checkers::Order order;
checkers::ListedDirTable listed_dirs;

}  // namespace

int main(int argc, char** argv) {
  const run::Arguments args = run::StartProgram(argc, argv, kUsage);
  files::RunContext run;
  console::Console screen(run);
  files::HoldWorkingDirectory();  // its files are this run's alone, before any is written
  const run::Date date = run::Today();
  checkers::StartScreen(screen);
  if (!checkers::LoadOrder(run, order, args.ParamStr(1))) {
    checkers::ShowLongOrderRefusal(screen, checkers::Checker::kListed);
    run::EndProgram(1);
  }
  if (!checkers::LoadListedDirs(run, listed_dirs)) {
    checkers::ShowRefusal(screen, {"The file FINDSPC.DRS can not have more than 171 lines.",
                                   "Please split it up into several smaller lists and run",
                                   "with each of them in turn as FINDSPC.DRS. Thanks!"});
    run::EndProgram(1);
  }

  board::MissingDriveNotes missing_drives;
  files::TextFile found_list;
  found_list.Assign(run, args.ParamStr(2));
  found_list.Rewrite({.whole = true});  // the copier must never take a list cut short
  for (std::size_t i = 1; i <= listed_dirs.count(); ++i) {
    const std::string_view path = listed_dirs.At(i).view();
    screen.LineEnd();
    screen.Write("Searching ");
    screen.Write(path);
    screen.Write(" ...  ");
    checkers::SearchDirectory(screen, run, order, path, path, found_list, missing_drives);
  }
  found_list.Close();
  checkers::WriteNotFoundReport(screen, run, order, date, checkers::Checker::kListed, args,
                                missing_drives);
  run::EndProgram(0);
}
