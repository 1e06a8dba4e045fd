/*
 * Lays out a temporary board, runs a checker in its "work" directory and gathers the results into
 * an Outcome. The remaining functions build the other side of a test: directory lists to feed the
 * program, and the screen and report text to compare with what it produced. An Outcome carries
 * file contents rather than paths, so it does not depend on the board once RunChecker returns.
 */
#include "checker_board.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <regex>

namespace checkers_test {

using testing_support::TempDir;

const std::vector<int> kFixtureSearched = {1, 2, 5, 12, 50, 55, 96, 105, 110};

std::string FixtureDirList() {
  return testing_support::ReadFile(std::string(CHECKERS_FIXTURES) + "/DIRLIST");
}

// Columns are fixed. The pair {5, 'P', 50, 'N'} puts "05" at index 1, P at 27, " 50" at 39 and N
// at 66, the last index of the 67 blanks.
std::string DirList(const std::vector<DirPair>& lines) {
  std::string list = Lines({"header", "", "", "", ""});
  for (const DirPair& pair : lines) {
    std::string line(67, ' ');
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", pair.first);
    line.replace(1, 2, digits);
    line[27] = pair.first_drive;
    if (pair.second != 0) {
      // Both formats give three characters for numbers up to 999, so the replacement keeps the
      // line's length.
      std::snprintf(digits, sizeof digits, pair.second >= 100 ? "%03d" : " %02d", pair.second);
      line.replace(39, 3, digits);
      line[66] = pair.second_drive;
    }
    list += line + "\r\n";
  }
  return list;
}

Files Board(const Files& more) {
  Files files = more;
  // emplace does not replace an existing key, so a case that supplies its own "R/ARLO/DIRLIST" in
  // `more` keeps it.
  files.emplace("R/ARLO/DIRLIST", FixtureDirList());
  return files;
}

Outcome RunChecker(const std::string& program, const Files& files, const RunOptions& options) {
  TempDir board;
  // The drives' directories are there, whether or not the case puts files on them.
  for (const char* directory : {"work", "R", "N", "P"})
    std::filesystem::create_directories(board / directory);
  for (const auto& [name, bytes] : files) board.Write(name, bytes);
  // The mode changes only after the files are written, since a read-only file could refuse the
  // write.
  for (const auto& name : options.read_only) ::chmod((board / "work" / name).c_str(), 0444);

  testing_support::RunSpec spec;
  spec.program = program;
  spec.args = options.args;
  if (options.as_nobody) {
    ::chmod((board / "work").c_str(), 0777);
    testing_support::RunAsUnprivileged(spec);
  }
  spec.cwd = board / "work";
  spec.input = options.input;
  spec.close_stdin = options.input.empty();
  for (const char drive : {'R', 'N', 'P'})
    spec.env[std::string("DOS_DRIVE_") + drive] = (board / std::string(1, drive)).string();
  // These come after the defaults so that they can override them: {'N', "P"} points N: at the same
  // directory as P:, and {'N', ""} removes DOS_DRIVE_N.
  for (const auto& [drive, path] : options.drives) {
    const std::string variable = std::string("DOS_DRIVE_") + drive;
    if (path.empty()) {
      spec.env.erase(variable);
    } else {
      spec.env[variable] = (board / path).string();
    }
  }

  // Applied last, so a value given here wins over a drive variable set above.
  for (const auto& [name, value] : options.env) spec.env[name] = value;
  spec.file_size_limit = options.file_size_limit;
  const int held =
      options.work_held ? ::open((board / "work").c_str(), O_RDONLY | O_DIRECTORY) : -1;
  // LOCK_NB makes a lock that is already taken fail the expectation at once instead of hanging the
  // test. The descriptor stays open until the run has returned, because closing it gives up the
  // lock.
  if (held >= 0) { EXPECT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0); }
  Outcome outcome;
  outcome.run = testing_support::Run(spec);
  if (held >= 0) ::close(held);
  // A file that was not left behind stays nullopt, which a test can tell from one left empty.
  if (board.Exists("work/found.lst")) outcome.found = board.Read("work/found.lst");
  const std::string report = program == "checkorder" ? "work/findfil.not" : "work/findspc.not";
  if (board.Exists(report)) outcome.report = board.Read(report);
  outcome.export_left = board.Exists("work/usef.txt");
  for (const auto& entry : std::filesystem::directory_iterator(board / "work"))
    if (entry.is_regular_file())
      outcome.work[entry.path().filename().string()] = testing_support::ReadFile(entry.path());
  return outcome;
}

std::string Progress(int number, const std::string& hits) {
  return "\nSearching Directory #" + std::to_string(number) + "... " + hits;
}

std::string Listed(const std::string& path, const std::string& hits) {
  return "\nSearching " + path + " ...  " + hits;
}

std::string Note(const std::string& name) { return "NOTE:   " + name + " was not found.\n"; }

// "abc" gains a newline, while "abc\n" and an empty screen come back unchanged.
std::string Cleared(const std::string& screen) {
  return screen.empty() || screen.back() == '\n' ? screen : screen + "\n";
}

std::string TodayLine() {
  // The runner gives the child the test's TZ, or UTC when there is none.
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  if (std::getenv("TZ") != nullptr) {
    localtime_r(&now, &today);
  } else {
    gmtime_r(&now, &today);
  }
  char line[32];
  // tm_mon counts from 0 and tm_year from 1900, so 2 and 100 print as 03 and 2000.
  std::snprintf(line, sizeof line, "%02d - %02d - %d", today.tm_mon + 1, today.tm_mday,
                today.tm_year + 1900);
  return line;
}

std::string Block(const std::string& date, const std::string& quoted,
                  const std::vector<std::string>& missing) {
  std::vector<std::string> lines = {"--------------", date, "--------------", "\"" + quoted + "\""};
  for (const auto& name : missing) lines.push_back("NOTE:   " + name + " was not found.");
  if (missing.empty()) lines.push_back("Everything was found.");
  return Lines(lines);
}

std::string Lines(const std::vector<std::string>& lines) {
  return testing_support::CrLfLines(lines);
}

// regex_match must cover the whole of `out`, so text before or after the stop line makes this
// false. Code 5 is looked for as "005".
bool IsStopLine(const std::string& out, int code) {
  char digits[4];
  std::snprintf(digits, sizeof digits, "%03d", code);
  return std::regex_match(out, std::regex(std::string("Runtime error ") + digits +
                                          " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"));
}

}  // namespace checkers_test
