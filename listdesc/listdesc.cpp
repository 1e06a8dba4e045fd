// listdesc
//
// Turns the copier's customer list "files.lst" into the description letter "files.dsc": the
// letter to the customer, then the description of every file the list names, grouped under a
// centred heading at each change of directory, and a closing rule. "files.lst" is erased at
// the normal end only, so a run that stops can be run again once its cause is mended.
#include <algorithm>
#include <array>
#include <string_view>

#include "dos_system.hpp"
#include "lookup.hpp"
#include "short_string.hpp"
#include "stop.hpp"
#include "text_file.hpp"

namespace {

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

// The list's heading and the first floppy's separator line.
constexpr int kHeadingLines = 8;
constexpr std::size_t kNameColumns = 12;
constexpr std::size_t kDirectoryColumn = 27;

dos::TextFile customer_list;
dos::TextFile letter;

dos::String255 current_line;
dos::ShortString<kNameColumns> file_name;
dos::String255 directory;
dos::String255 previous_directory;
dos::String255 listing_path;

bool IsSeparator(std::string_view line) { return !line.empty() && line.front() == '-'; }

// Columns 1 to 12, trailing blanks removed.
void TakeFileName(std::string_view line) {
  std::string_view name = line.substr(0, std::min(line.size(), kNameColumns));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  file_name = name;
}

// Column 27 up to just before the first "]"; empty without one, or when it comes first.
void TakeDirectory(std::string_view line) {
  const std::size_t bracket = line.find(']');  // 0-based: column bracket + 1
  if (bracket == std::string_view::npos || bracket + 1 <= kDirectoryColumn) {
    directory.clear();
    return;
  }
  directory = line.substr(kDirectoryColumn - 1, bracket - (kDirectoryColumn - 1));
}

// Centred on column 40 or so: 20 - ceil(L / 2) blanks, and a "0" before a one-character (or
// empty) text so that directory 5 reads "05".
void WriteHeading(std::string_view text) {
  dos::String255 heading;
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

void ProcessFileLine(std::string_view line) {
  TakeFileName(line);
  TakeDirectory(line);
  if (directory.view() != previous_directory.view()) {
    listing_path = listdesc::FindListingPath(directory.view());
    WriteHeading(directory.view());
    previous_directory = directory;
  }
  listdesc::CopyDescription(letter, listing_path.view(), file_name.view());
}

void WalkCustomerList() {
  for (int i = 0; i < kHeadingLines; ++i) customer_list.SkipLine();
  previous_directory = "00";
  while (!customer_list.Eof()) {
    customer_list.ReadLine(current_line);
    while (IsSeparator(current_line.view()) && !customer_list.Eof())
      customer_list.ReadLine(current_line);
    // The closing line, or a run of separators at the end, names no file. A list whose run
    // was ended by QUIT has no closing line: its last file line is a file line like the rest.
    // An empty last line is the end of a list that was edited, not a file.
    if (customer_list.Eof() && (IsSeparator(current_line.view()) || current_line.empty()))
      break;
    ProcessFileLine(current_line.view());
  }
}

}  // namespace

int main(int argc, char** argv) {
  dos::StartProgram(argc, argv);
  // The list is opened first: without it the old letter stays as it was.
  customer_list.Assign("files.lst");
  customer_list.Reset();
  letter.Assign("files.dsc");
  letter.Rewrite();
  for (std::string_view line : kLetter) letter.WriteLine(line);

  WalkCustomerList();

  letter.WriteLine();
  letter.WriteLine(kRule);
  letter.Close();
  customer_list.Close();
  customer_list.Erase();
  dos::EndProgram(0);
}
