// A board for one run of a checker: the current directory "work", the drives R:, N: and P:
// as the directories "R", "N" and "P" beside it, the run, and what it left behind.
#pragma once

#include "case_name.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "program_runner.hpp"

namespace checkers_test {

using Files = std::map<std::string, std::string>;  // path from the board's root -> bytes

// The board's directory list (fixtures/DIRLIST): 1 N, 2 N, 5 P, 7 on "?", 12 N, 96 N (so
// N:\UP\), 50 P, 105 P, 55 P, 110 P. It goes to "R/ARLO/DIRLIST".
std::string FixtureDirList();
// The numbers checkorder searches with it, in order.
extern const std::vector<int> kFixtureSearched;

// A directory list: the 5-line header, then one line for each pair (0: no second directory).
struct DirPair {
  int first;
  char first_drive;
  int second = 0;
  char second_drive = ' ';
};
std::string DirList(const std::vector<DirPair>& lines);

// Files with the fixture list and `more`.
Files Board(const Files& more);

struct Outcome {
  testing_support::RunResult run;
  std::optional<std::string> found;   // "work/found.lst"
  std::optional<std::string> report;  // the checker's report file
  bool export_left = false;           // "work/usef.txt" still there
  Files work;                         // every file in "work" after the run, by name
};

struct RunOptions {
  std::vector<std::string> args = {"order.txt", "found.lst"};
  std::string input;  // standard input
  // An unprivileged user, the current directory writable: skip the test first when
  // testing_support::WhyNotUnprivileged() says why it cannot be done.
  bool as_nobody = false;
  std::vector<std::string> read_only;  // files under "work" made read-only first
  // Drive variables to change from the board's R:, N: and P:, a path under the board's root;
  // "" leaves the drive without its variable.
  std::map<char, std::string> drives;
  std::map<std::string, std::string> env;  // more environment variables
  long file_size_limit = -1;               // RLIMIT_FSIZE in bytes, when not -1
  // The test itself holds "work" as a run of a program does, for the whole run.
  bool work_held = false;
};

// Runs "checkorder" or "checkspecial" over `files`.
Outcome RunChecker(const std::string& program, const Files& files, const RunOptions& options = {});

// Expected screen pieces in the plain console stream.
std::string Progress(int number, const std::string& hits = "");             // checkorder
std::string Listed(const std::string& path, const std::string& hits = "");  // checkspecial
std::string Note(const std::string& name);
// A clear of the screen: the plain stream starts a new line when one is open.
std::string Cleared(const std::string& screen);

// Today as the report writes it, "MM - DD - YYYY", for the date the child sees.
std::string TodayLine();

// A report block: `quoted` is what stands between the double quotes.
std::string Block(const std::string& date, const std::string& quoted,
                  const std::vector<std::string>& missing);

// Lines joined with CR LF, as the programs write them.
std::string Lines(const std::vector<std::string>& lines);

// The "Runtime error NNN at SSSS:OOOO.\n" line of a stop with `code`.
bool IsStopLine(const std::string& out, int code);

using testing_support::CaseName;

}  // namespace checkers_test
