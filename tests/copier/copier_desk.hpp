// The operator's desk for whole copier runs: a working directory with the board's directory
// list, board directories on drives N and P, two floppies as directories mapped to drives A
// and B, and the real interpreter linked in as COMMAND.COM. A run goes without a terminal
// (standard input is the keyboard, and what the run left is collected), or on a
// pseudo-terminal with a driver that answers each question only once it is up, for tests of
// what the screen shows.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "customer_list_text.hpp"
#include "program_runner.hpp"
#include "terminal_harness.hpp"

namespace copier_test {

using testing_support::TempDir;
using testing_support::TerminalSession;

// The seven lines that open every files.lst, and its separator and closing line.
extern const std::string kListHeader;
extern const std::string kRule;

// kListHeader followed by `lines`, each ended with CR LF.
std::string ListFile(const std::vector<std::string>& lines);

// A list line of files.lst: the name 20 wide, the directory as text, the disk.
inline std::string Line(const std::string& name, const std::string& dir, int disk) {
  return testing_support::CustomerListLine(name, dir, disk);
}

// How often `part` stands in `text` (a run's messages, a log's lines).
inline std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

using Files = std::map<std::string, std::string>;  // relative path -> bytes

// What a run without a terminal left: its exit code and output, the three record files of
// the working directory (none: not there) and every file on the floppies.
struct Outcome {
  testing_support::RunResult run;
  std::optional<std::string> list;  // files.lst
  std::optional<std::string> log;   // KOPALO.TXT
  std::optional<std::string> use;   // USE.TXT
  Files floppy_a, floppy_b;
};

// Directory list: 1, 2, 3, 7, 12 and 96 ("N:\UP\") on N, 5 and 105 on P. Board files (content
// is each file's own, see Content):
//   N:\1\ARCHIVR.ZIP  N:\1\VERYLONGNAME.ZI  N:\3\README.TXT  N:\12\GAME.ZIP  N:\12\TERMPROG.ZIP
//   N:\UP\NEWGAME.ZIP  P:\105\SUNSET.GIF  D:\EXTRA\EXTRA.ZIP  D:\MY FILES\SPACE.ZIP
// Floppy A has the directories ORDER and "MY ORDER"; floppy B is empty; drive C is not
// mapped.
class Desk {
 public:
  Desk();
  const TempDir& dir() const { return dir_; }
  std::filesystem::path path() const { return dir_.path(); }
  std::filesystem::path floppy_a() const { return dir_ / "floppyA"; }
  std::filesystem::path floppy_b() const { return dir_ / "floppyB"; }
  // Bytes of a board file by its name: binary, with CR, LF, Ctrl-Z and NUL inside.
  static std::string Content(const std::string& name);
  // Adds a host file under the working directory.
  void Write(const std::string& relative, const std::string& bytes) const {
    dir_.Write(relative, bytes);
  }
  std::map<std::string, std::string> env() const;
  // A copier in the desk without a terminal: `input` is its keyboard (none: closed), pauses
  // are skipped.
  testing_support::RunSpec PlainRun(std::string input, std::string program = "copyorder") const;
  // Runs `spec` (one of PlainRun's, changed as a test needs) and collects what it left.
  Outcome Run(const testing_support::RunSpec& spec) const;
  Outcome Run(std::string input, std::string program = "copyorder") const {
    return Run(PlainRun(std::move(input), std::move(program)));
  }
  // Every file under a directory: relative path ("ORDER/GAME.ZIP") to its bytes.
  static copier_test::Files Files(const std::filesystem::path& directory);
  std::optional<std::string> Read(const std::string& name) const;

 private:
  TempDir dir_;
};

// Window text of a row: columns 12 to 68 (the copier's work window), trailing blanks dropped.
std::string WindowText(const TerminalSession& t, int row, int first = 12, int last = 68);
std::string WindowText(const testing_support::ScreenReplay& r, int row, int first = 12,
                       int last = 68);

struct Span {
  int first, last;  // columns
  int foreground;
  bool blink = false;
};
// Every cell of the spans has that colour on a black background.
void ExpectSpans(const TerminalSession& t, int row, const std::vector<Span>& spans,
                 const std::string& what);

// One copier run on an 80 x 25 pseudo-terminal in the desk's directory.
class Copier {
 public:
  explicit Copier(const Desk& desk, std::string program = "copyorder",
                  std::vector<std::string> args = {}, std::string stdin_path = {});
  // A run somewhere else than on a desk (the sample board, say).
  explicit Copier(const testing_support::TerminalOptions& options) : t_(options) {}
  TerminalSession& t() { return t_; }

  // Each waits for its question (cursor after its text, on the row the text stands on) and
  // types the answer and Enter; false, with the screen in the failure, when it never came.
  bool Menu(std::string_view answer);
  bool FileName(std::string_view name);  // "File name: " at the top of the window
  // A question ending in `prompt` at the cursor, anywhere in the window; with a colour, the
  // prompt's first character must have it (the echo of an entry writes the same words).
  bool Ask(std::string_view prompt, std::string_view answer, int colour = kAnyColour);
  // The keyboard entry's "File Name: " question, in light red.
  bool Name(std::string_view answer) { return Ask("File Name: ", answer, 12); }
  static constexpr int kAnyColour = -100;
  // The floppy question, its first line "Please enter a new disk. " or, after a copy that did
  // not arrive, "Out of space, enter new disk.".
  bool Floppy(std::string_view destination, bool out_of_space = false);
  bool WaitForFloppyQuestion(bool out_of_space);
  // Types without waiting for a question.
  void Type(std::string_view keys) { t_.Type(keys); }
  int End() { return t_.WaitExit(20); }
  std::string Screen() const { return t_.ScreenText(); }

 private:
  bool Answer(std::string_view answer);
  TerminalSession t_;
};

// An order file's text from its lines, each ended with CR LF.
std::string Order(const std::vector<std::string>& lines);

}  // namespace copier_test
