// listdesc
//
// Turns the copier's customer list "files.lst" into the description letter "files.dsc": the
// letter to the customer, then the description of every file the list names, grouped under a
// centred heading at each change of directory, and a closing rule. "files.lst" is erased at
// the normal end only, so a run that stops can be run again once its cause is mended.
#include <array>
#include <string_view>
#include <vector>

#include "base/short_string.hpp"
#include "board/customer_list.hpp"
#include "console/console.hpp"
#include "files/directory_lock.hpp"
#include "files/text_file.hpp"
#include "lookup.hpp"
#include "run/dos_system.hpp"
#include "run/stop.hpp"

namespace {

constexpr std::string_view kUsage =
    "Usage: listdesc\n"
    "Turns the copier's list files.lst in the current directory into the description letter\n"
    "files.dsc, taking each directory's listing from finddsc.drs; erases files.lst at the end.\n"
    "See listdesc(1).\n";

constexpr std::string_view kRule =
    "--------------------------------------------------------------------------------";
static_assert(kRule.size() == 80);

// The letter, as the operators wrote it.
constexpr std::array<std::string_view, 20> kLetter = {
    "Dear Customer:",
    "",
    "    This text-file contains the listing of files and",
    "their descriptions of the files that are on the disks/tapes",
    "which you have recieved.",
    "",
    "    In some cases we may have had to omitt one or more",
    "of the requested files because of problems finding it",
    "or space limitations on the disks, and in some cases",
    "where we could not find a file we may have replaced it",
    "with a different one. But there should not be many (if any)",
    "cases where we have had to do one of these things.",
    "",
    "    Thanks for choosing Skyport 4 for your",
    "         telecommunications needs!",
    "",
    "        Mira Vandt and Corin Tavish,",
    "           Main System Operators",
    "",
    kRule,
};

// One run: the list read, the letter written, and the directory group under way.
struct Run {
  files::RunContext context;  // before the files, which read through it
  console::Console screen{context};
  files::TextFile list_file;
  files::TextFile letter;
  base::String255 previous_directory;
  base::String255 listing_path;
  // The file names of the directory group under way, whose entries are copied together once
  // the group ends: its listing is read once for all of them.
  std::vector<listdesc::FileName> group_names;
};

// Centred on column 40 or so: 20 - ceil(L / 2) blanks, and a "0" before a one-character (or
// empty) text so that directory 5 reads "05".
void WriteHeading(files::TextFile& letter, std::string_view text) {
  base::String255 heading;
  const long blanks = 20 - static_cast<long>((text.size() + 1) / 2);
  for (long i = 0; i < blanks; ++i) heading.push_back(' ');
  heading.append("FILES FROM DIRECTORY (");
  if (text.size() < 2) heading.append("0");
  heading.append(text);
  heading.append(") ->");
  letter.WriteLine();
  letter.WriteLine(heading.view());
  letter.WriteLine();
}

void EndGroup(Run& run) {
  listdesc::CopyDescriptions(run.screen, run.context, run.letter, run.listing_path.view(),
                             run.group_names);
  run.group_names.clear();
}

void ProcessFileLine(Run& run, std::string_view line) {
  const base::String255 directory = board::customer_list::Directory(line);
  if (directory.view() != run.previous_directory.view()) {
    EndGroup(run);
    run.listing_path = listdesc::FindListingPath(run.context, directory.view());
    WriteHeading(run.letter, directory.view());
    run.previous_directory = directory;
  }
  run.group_names.push_back(board::customer_list::FileName(line));
}

void WalkCustomerList(Run& run) {
  files::TextFile& list_file = run.list_file;
  for (int i = 0; i < board::customer_list::kLinesBeforeFirstFile; ++i) list_file.SkipLine();
  run.previous_directory = "00";
  base::String255 current_line;
  while (!list_file.Eof()) {
    list_file.ReadLine(current_line);
    while (board::customer_list::IsSeparator(current_line.view()) && !list_file.Eof())
      list_file.ReadLine(current_line);
    // The closing line, or a run of separators at the end, names no file. A list whose run
    // was ended by QUIT has no closing line: its last file line is a file line like the rest.
    // An empty last line is the end of a list that was edited, not a file.
    const bool names_no_file =
        board::customer_list::IsSeparator(current_line.view()) || current_line.empty();
    if (list_file.Eof() && names_no_file) break;
    ProcessFileLine(run, current_line.view());
  }
  EndGroup(run);
}

}  // namespace

int main(int argc, char** argv) {
  run::StartProgram(argc, argv, kUsage);
  Run run;
  files::HoldWorkingDirectory();  // its files are this run's alone, before any is written
  files::TextFile& list_file = run.list_file;
  files::TextFile& letter = run.letter;
  // The list is opened first: without it the old letter stays as it was.
  list_file.Assign(run.context, board::customer_list::kFileName);
  list_file.Reset();
  letter.Assign(run.context, listdesc::kLetterName);
  // Of use only whole: the old one stays until this one is complete.
  letter.Rewrite({.whole = true});
  for (std::string_view line : kLetter) letter.WriteLine(line);

  WalkCustomerList(run);

  letter.WriteLine();
  letter.WriteLine(kRule);
  letter.Close();
  list_file.Close();
  list_file.Erase();
  run::EndProgram(0);
}
