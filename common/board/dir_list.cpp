/*
 * Turns a list in fixed columns into paths looked up by number, and can write them out again as a
 * file. ParseDirListLine() cuts up one line, ReadDirList() stores its two paths and tracks the
 * last number that converted, and ExportDirList() ends its output there. That number is the last
 * in file order, not the highest, so named directories can lie above it.
 */
#include "board/dir_list.hpp"

#include <algorithm>

#include "files/run_context.hpp"
#include "files/text_file.hpp"
#include "run/dos_system.hpp"

namespace board {
namespace {

// The character in column `column` (from 1); a blank past the end of the line.
char Column(std::string_view line, std::size_t column) {
  return column <= line.size() ? line[column - 1] : ' ';
}

// Columns `from` to `to` as text, blanks past the end of the line.
base::ShortString<3> Columns(std::string_view line, std::size_t from, std::size_t to) {
  base::ShortString<3> field;
  for (std::size_t c = from; c <= to; ++c) field.push_back(Column(line, c));
  return field;
}

template <std::size_t Width>
void Store(DirPathTable<Width>& table, char drive, long number) {
  table.Set(number, DirectoryPath(drive, number).view());  // numbers outside 1 to 110: none
}

}  // namespace

base::ShortString<15> DirectoryPath(char drive, long number) {
  base::ShortString<15> path;
  path.push_back(drive);
  path.append(":\\");
  path.append(run::IntToText(number));
  path.append("\\");
  if (path == std::string_view("N:\\96\\")) path = "N:\\UP\\";
  return path;
}

DirListLine ParseDirListLine(std::string_view line) {
  DirListLine parsed;
  if (Column(line, 2) == ' ') return parsed;
  parsed.names_first = true;
  // A leading zero is dropped before the conversion: "07" is converted as "7", "12" as it stands.
  const run::Conversion first =
      run::Val(Column(line, 2) == '0' ? Columns(line, 3, 3).view() : Columns(line, 2, 3).view());
  parsed.first = first.value;
  parsed.first_ok = first.ok();
  parsed.first_drive = Column(line, 28);

  run::Conversion second;
  // A filled column 40 takes all three columns, as in "105"; when it is blank, " 07" is converted
  // as "7" and " 42" as "42".
  if (Column(line, 40) != ' ') {
    second = run::Val(Columns(line, 40, 42).view());
  } else if (Column(line, 41) == '0') {
    second = run::Val(Columns(line, 42, 42).view());
  } else {
    second = run::Val(Columns(line, 41, 42).view());
  }
  parsed.second = second.value;
  parsed.second_ok = second.ok();
  parsed.second_drive = Column(line, 67);
  return parsed;
}

template <std::size_t Width>
int ReadDirList(files::RunContext& run, std::string_view list_name, DirPathTable<Width>& table) {
  files::TextFile list;
  list.Assign(run, list_name);
  list.Reset();
  for (int header = 0; header < 5; ++header) list.SkipLine();
  long last_clean = 0;
  while (!list.Eof()) {
    const std::string_view line = list.ReadLineView();
    const DirListLine parsed = ParseDirListLine(line);
    if (!parsed.names_first) continue;
    Store(table, parsed.first_drive, parsed.first);
    // Only a field that converted changes this, the second after the first: a line naming 12 and
    // 47 leaves 47, and a later line ending in 13 brings it down to 13.
    if (parsed.first_ok) last_clean = parsed.first;
    Store(table, parsed.second_drive, parsed.second);
    if (parsed.second_ok) last_clean = parsed.second;
  }
  list.Close();
  // Three columns hold -99 to 999: the number is told as it stands, a negative one included.
  return static_cast<int>(last_clean);
}

// The template's body is in this file alone, so a table of another width needs its own line here
// to link.
template int ReadDirList<10>(files::RunContext&, std::string_view, DirPathTable<10>&);
template int ReadDirList<15>(files::RunContext&, std::string_view, DirPathTable<15>&);

void LoadDirList(files::RunContext& run, DirPathTable<10>& table) {
  ReadDirList(run, "DIRLIST.", table);
}

DirListExport ExportDirList(files::RunContext& run, std::string_view file_name) {
  DirPathTable<15> table;
  DirListExport exported;
  exported.last_clean = ReadDirList(run, "R:\\ARLO\\DIRLIST.", table);
  files::TextFile out;
  out.Assign(run, file_name);
  // The program's own file: a link planted under its name is not followed.
  out.Rewrite({.replace_link = true});
  for (int number = 1; number <= std::min(exported.last_clean, kDirectoryCount); ++number)
    out.WriteLine(table.Path(number));
  out.Close();
  // Starts at 1 even after a negative number, which the bitset could not take as an index.
  for (int number = std::max(exported.last_clean + 1, 1); number <= kDirectoryCount; ++number) {
    const std::string_view path = table.Path(number);
    if (!path.empty() && path.find('?') == std::string_view::npos) exported.left_out.set(number);
  }
  return exported;
}

}  // namespace board
