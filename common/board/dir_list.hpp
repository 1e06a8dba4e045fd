// The board's directory list and the table of directory paths built from it.
//
// After a 5-line header each line names up to two numbered directories by fixed columns: the
// first number in columns 2-3 (a blank in column 2: the line names nothing), its drive letter
// in column 28; the second number in columns 40-42, its drive in column 67. A path is the
// drive, ":\", the number and "\"; "N:\96\" is "N:\UP\". Numbers outside 1 to 110 are skipped
// without a word: they have no entry. Columns past a line's end read as blanks.
#pragma once

#include <bitset>
#include <cstdint>
#include <string_view>

#include "base/counted_table.hpp"
#include "base/short_string.hpp"

namespace files {
struct RunContext;
}  // namespace files

namespace board {

inline constexpr int kDirectoryCount = 110;

// Directories 1 to 110, each a path of at most `Width` characters or empty. Any other number
// has no path: the look-up gives the empty path, and storing one is ignored.
template <std::size_t Width>
class DirPathTable {
 public:
  DirPathTable() {
    while (paths_.Add({})) {}
  }
  std::string_view Path(long number) const {
    return number < 1 ? std::string_view() : paths_.At(static_cast<std::size_t>(number)).view();
  }
  void Set(long number, std::string_view path) {
    if (number < 1) return;
    if (base::ShortString<Width>* slot = paths_.Slot(static_cast<std::size_t>(number)))
      *slot = path;
  }

 private:
  base::CountedTable<base::ShortString<Width>, kDirectoryCount> paths_;
};

// Reads a directory list into `table` (entries the list does not name stay as they were, so
// pass a new table) and returns the last clean number: the last number, in file order,
// whose field converted. `table` entries hold at most `Width` characters.
template <std::size_t Width>
int ReadDirList(files::RunContext& run, std::string_view list_name, DirPathTable<Width>& table);

// The copier's table: "DIRLIST." in the current directory, paths of at most 10 characters.
void LoadDirList(files::RunContext& run, DirPathTable<10>& table);

// What an export wrote, and the directories it left out because the list's last clean number
// is below them (a line appended out of order): those are never searched, and the operator
// should hear of them.
struct DirListExport {
  int last_clean = 0;
  std::bitset<kDirectoryCount + 1> left_out;  // by number: named with a path, not exported
};

// The checker's export: reads "R:\ARLO\DIRLIST." into a table of its own (paths of at most
// 15 characters) and writes lines 1 to the last clean number (at most 110) to `file_name`.
// A directory whose path holds "?" is not counted as left out: the list marks it as not there.
DirListExport ExportDirList(files::RunContext& run, std::string_view file_name);

// One data line's two directories, for the readers and the tests.
struct DirListLine {
  bool names_first = false;
  long first = 0;
  bool first_ok = false;
  char first_drive = ' ';
  long second = 0;
  bool second_ok = false;
  char second_drive = ' ';
};
DirListLine ParseDirListLine(std::string_view line);

// "N:\7\", with the one replacement "N:\96\" -> "N:\UP\".
base::ShortString<15> DirectoryPath(char drive, long number);

}  // namespace board
