// A board for copier runs: the working directory with "DIRLIST." and a link to the real
// COMMAND.COM, board directories on drive N (directories 1 to 20 and 96 as N:\UP\), floppies
// as drives A and B, pauses scaled to nothing.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "customer_list_text.hpp"
#include "program_runner.hpp"

namespace copier_test {

using Files = std::map<std::string, std::string>;  // path under the board -> bytes

inline const std::string kDashes(64, '-');

// The seven heading lines of files.lst.
std::string Heading();

struct CopierRun {
  testing_support::RunResult run;
  bool has_list = false;
  std::string list;     // files.lst
  bool has_log = false;
  std::string log;      // KOPALO.TXT
  bool has_use = false;
  std::string use;      // USE.TXT
  Files floppy_a;       // what drive A holds, by name
  Files floppy_b;
  Files inspected;      // what CopierOptions::inspect holds
};

struct CopierOptions {
  std::string program = "copyorder";
  std::string input;            // the keyboard
  Files files;                  // more files under the board ("work/...", "N/12/...", "A/...")
  std::vector<std::string> args;
  bool no_dirlist = false;
  bool remove_interpreter = false;  // no COMMAND.COM in the working directory
  std::string inspect;          // a directory under the board to report on
  std::vector<std::string> read_only;  // paths under the board made read-only (0444)
  std::map<char, std::string> drives;  // more drives: the letter and a directory under the board
  bool child_end_ignored = false;  // started by a parent that ignores SIGCHLD
};

// In CopierOptions::input, stands for the board's absolute path.
inline const std::string kBoardPlace = "{board}";

CopierRun RunCopier(const CopierOptions& options);

// The list body after the heading: separators and file lines, as written.
std::string ListOf(const std::vector<std::string>& lines);

// A list line of files.lst: the name 20 wide, the directory as text, the disk.
inline std::string Line(const std::string& name, const std::string& dir, int disk) {
  return testing_support::CustomerListLine(name, dir, disk);
}

// How often `part` stands in `text` (a screen's messages, a log's lines).
inline std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

}  // namespace copier_test
