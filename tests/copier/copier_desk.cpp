/*
 * Builds a throwaway working directory with a directory list, board files, floppies and a linked
 * interpreter, then runs a copier in it in one of two ways. Without a terminal, PlainRun prepares
 * a spec that a test may alter, and Run executes it and reads back the record files and floppies.
 * On a pseudo-terminal, the question methods poll the screen until the expected question stands at
 * the cursor, and only then does Answer type the reply. Both ways take their drive mapping from
 * env(), and the screen checks share one window geometry, columns 12 to 68.
 */
#include "copier_desk.hpp"
#include "customer_list_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace copier_test {

namespace fs = std::filesystem;
using testing_support::CrLfLines;
using testing_support::TerminalCell;
using testing_support::TerminalOptions;

// These two strings are built during start-up, and the order of that across source files is not
// fixed. A namespace-scope table in another file should therefore not use them or call ListFile in
// its initialisers.
const std::string kRule(64, '-');
const std::string kListHeader = CrLfLines(testing_support::kCustomerListHeading);

std::string ListFile(const std::vector<std::string>& lines) {
  return kListHeader + CrLfLines(lines);
}

std::string Order(const std::vector<std::string>& lines) { return CrLfLines(lines); }

namespace {

// A directory list line naming `first` on `drive1` and, unless 0, `second` on `drive2`,
// with titles in between as a board writes them.
std::string DirListLine(int first, char drive1, int second, char drive2) {
  // The line keeps its 70 characters because each replacement is exactly as long as the span it
  // overwrites; a length mismatch would shift the drive letters from offsets 27 and 66. For (5,
  // 'P', 105, 'P'), "05" goes to offset 1 and "105" to offset 39.
  std::string line(70, ' ');
  // `first` has to stay below 100, since its field is two characters wide.
  const std::string one = (first < 10 ? "0" : "") + std::to_string(first);
  line.replace(1, 2, one);
  line.replace(4, 9, "Some area");
  line[27] = drive1;
  if (second > 0) {
    // The second number is padded to three characters: 7 gives " 07", 12 gives " 12" and 105 stays
    // "105".
    const std::string two = second >= 100  ? std::to_string(second)
                            : second >= 10 ? " " + std::to_string(second)
                                           : " 0" + std::to_string(second);
    line.replace(39, 3, two);
    line.replace(43, 11, "Other title");
    line[66] = drive2;
  }
  return line;
}

}  // namespace

Desk::Desk() {
  // Directory 96 is listed like the others, but its file lies under N/UP, not N/96. Directory 7 is
  // listed without any host directory being made for it.
  dir_.Write("DIRLIST",
             CrLfLines({"Skyport 4 file directories", "",
                        "Dir  Title                 Drive       Dir  Title", std::string(66, '-'),
                        "", DirListLine(1, 'N', 12, 'N'), DirListLine(2, 'N', 96, 'N'),
                        DirListLine(3, 'N', 7, 'N'), DirListLine(5, 'P', 105, 'P')}));
  for (const char* file :
       {"board/N/1/ARCHIVR.ZIP", "board/N/1/VERYLONGNAME.ZI", "board/N/3/README.TXT",
        "board/N/12/GAME.ZIP", "board/N/12/TERMPROG.ZIP", "board/N/UP/NEWGAME.ZIP",
        "board/P/105/SUNSET.GIF", "board/D/EXTRA/EXTRA.ZIP", "board/D/MY FILES/SPACE.ZIP"}) {
    const std::string path = file;
    // The content depends on the bare file name alone, so board/N/12/GAME.ZIP gets
    // Content("GAME.ZIP"), which a test can compute without knowing the directory.
    dir_.Write(path, Content(path.substr(path.rfind('/') + 1)));
  }
  // Directories 2 and 5 hold no files, so no file path above names them and they are created
  // explicitly.
  fs::create_directories(dir_ / "board/N/2");
  fs::create_directories(dir_ / "board/P/5");
  fs::create_directories(floppy_a() / "ORDER");
  fs::create_directories(floppy_a() / "MY ORDER");
  // Floppy B must exist even while empty, because Files() iterates over it after each run and the
  // iterator throws on a missing directory.
  fs::create_directories(floppy_b());
  fs::create_symlink(testing_support::BinPath("COMMAND.COM"), dir_ / "COMMAND.COM");
}

std::string Desk::Content(const std::string& name) {
  std::string bytes = "contents of " + name + "\r\n";
  // 37 is odd, so the first 256 steps pass through every byte value once, NUL, CR, LF and Ctrl-Z
  // included. The name's length only shifts the starting point: names of equal length share this
  // part and differ in the first line.
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>((i * 37 + name.size()) & 0xFF);
  return bytes;
}

std::map<std::string, std::string> Desk::env() const {
  return {{"DOS_DRIVE_A", floppy_a().string()},
          {"DOS_DRIVE_B", floppy_b().string()},
          {"DOS_DRIVE_D", (dir_ / "board/D").string()},
          {"DOS_DRIVE_N", (dir_ / "board/N").string()},
          {"DOS_DRIVE_P", (dir_ / "board/P").string()}};
}

testing_support::RunSpec Desk::PlainRun(std::string input, std::string program) const {
  testing_support::RunSpec spec;
  spec.program = std::move(program);
  spec.cwd = path();
  spec.env = env();
  spec.env["TOOLKIT_PAUSE_SCALE"] = "0";
  // This must be read before `input` is moved from on the next line.
  spec.close_stdin = input.empty();
  spec.input = std::move(input);
  return spec;
}

Outcome Desk::Run(const testing_support::RunSpec& spec) const {
  Outcome outcome;
  // The run has to finish before anything is collected. Nothing is cleared beforehand, so a second
  // run on the same desk also reports what the first one left.
  outcome.run = testing_support::Run(spec);
  outcome.list = Read("files.lst");
  outcome.log = Read("KOPALO.TXT");
  outcome.use = Read("USE.TXT");
  outcome.floppy_a = Files(floppy_a());
  outcome.floppy_b = Files(floppy_b());
  return outcome;
}

// The return type is qualified because inside the class `Files` means this function. Directories
// are skipped, so floppy A with its empty ORDER and "MY ORDER" yields an empty map.
copier_test::Files Desk::Files(const fs::path& directory) {
  copier_test::Files files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), directory).string()] =
          testing_support::ReadFile(entry.path());
  }
  return files;
}

std::optional<std::string> Desk::Read(const std::string& name) const {
  // A missing file gives nullopt, which keeps it distinct from a file that exists but is empty.
  if (!dir_.Exists(name)) return std::nullopt;
  return dir_.Read(name);
}

namespace {

// Columns `first` to `last` of a row's UTF-8 text, counted in cells.
std::string Columns(const std::string& row_text, int first, int last) {
  // The padding lets a short row still reach column `last`; the blanks it adds are trimmed at the
  // end together with the row's own.
  const std::string text = row_text + std::string(80, ' ');
  std::string out;
  int column = 1;
  for (std::size_t i = 0; i < text.size() && column <= last; ++column) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes the character takes, and each character counts as one
    // cell. A three-byte line-drawing character followed by "A" therefore puts "A" in column 2,
    // not 4.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (column >= first) out += text.substr(i, length);
    i += length;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::string WindowText(const TerminalSession& t, int row, int first, int last) {
  return Columns(t.RowText(row), first, last);
}

std::string WindowText(const testing_support::ScreenReplay& r, int row, int first, int last) {
  return Columns(r.RowText(row), first, last);
}

void ExpectSpans(const TerminalSession& t, int row, const std::vector<Span>& spans,
                 const std::string& what) {
  for (const Span& s : spans) {
    // `last` is inclusive, and each wrong cell is reported by itself instead of ending the check
    // at the first.
    for (int column = s.first; column <= s.last; ++column) {
      const TerminalCell cell = t.Cell(column, row);
      EXPECT_EQ(cell.foreground, s.foreground) << what << " row " << row << " column " << column;
      EXPECT_EQ(cell.background, 0) << what << " row " << row << " column " << column;
      EXPECT_EQ(cell.blink, s.blink) << what << " row " << row << " column " << column;
    }
  }
}

namespace {

TerminalOptions Options(const Desk& desk, std::string program, std::vector<std::string> args,
                        std::string stdin_path) {
  TerminalOptions options;
  options.program = std::move(program);
  options.args = std::move(args);
  options.cwd = desk.path().string();
  // Only the drive mapping is passed here, without the pause setting that PlainRun adds.
  options.env = desk.env();
  options.stdin_path = std::move(stdin_path);
  return options;
}

constexpr int kWindowLeft = 12;
// 12 + 57 - 1 = 68, the default last column of WindowText; the two must change together.
constexpr int kWindowWidth = 57;

}  // namespace

Copier::Copier(const Desk& desk, std::string program, std::vector<std::string> args,
               std::string stdin_path)
    : t_(Options(desk, std::move(program), std::move(args), std::move(stdin_path))) {}

bool Copier::Answer(std::string_view answer) {
  const int column = t_.CursorColumn(), row = t_.CursorRow();
  if (!answer.empty()) {
    t_.Type(answer);
    // The echo: one cell per byte typed, going on at the start of the window's next row.
    const int offset = column - kWindowLeft + static_cast<int>(answer.size());
    // With the cursor at column 41 and 30 bytes typed, the offset is 29 + 30 = 59, so the echo
    // ends at column 12 + 2 = 14, one row down. An offset of exactly 57 means column 12 of the
    // next row.
    if (!t_.WaitForCursor(kWindowLeft + offset % kWindowWidth, row + offset / kWindowWidth)) {
      ADD_FAILURE() << "no echo of \"" << answer << "\"\n" << t_.ScreenText();
      return false;
    }
  }
  // Position and output size are taken after the echo is complete, so that any later change comes
  // from Enter and not from the typed text. An empty answer skips the echo and sends Enter alone.
  const int left_column = t_.CursorColumn(), left_row = t_.CursorRow();
  const std::size_t shown = t_.Output().size();
  t_.Type("\r");
  // Taken when the cursor moves, or when anything is written after it: the next question may
  // put the cursor back where it was before the emulator sees it move.
  if (!t_.WaitUntil([&] {
        return t_.CursorColumn() != left_column || t_.CursorRow() != left_row ||
               t_.Output().size() > shown;
      }) &&
      t_.running()) {
    // A program that ended on this Enter is not a failure; only one still running with no sign of
    // a reaction is.
    ADD_FAILURE() << "Enter after \"" << answer << "\" was not taken\n" << t_.ScreenText();
    return false;
  }
  return true;
}

bool Copier::Menu(std::string_view answer) { return Ask("1] By File  2] By Input? ", answer); }

bool Copier::FileName(std::string_view name) {
  const bool up = t_.WaitUntil([&] {
    // This question is tied to row 8 and to column 23, just after the eleven characters of "File
    // name: ", whereas Ask accepts any row.
    return t_.CursorRow() == 8 && t_.CursorColumn() == kWindowLeft + 11 &&
           WindowText(t_, 8).substr(0, 10) == "File name:";
  });
  if (!up) {
    ADD_FAILURE() << "no \"File name: \" question\n" << t_.ScreenText();
    return false;
  }
  return Answer(name);
}

bool Copier::Ask(std::string_view prompt, std::string_view answer, int colour) {
  // WindowText drops trailing blanks, so the comparison needs the prompt without them, while the
  // cursor column below counts them: "File Name: " puts the cursor at 12 + 11 = 23.
  std::string shown(prompt);
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  const int column = kWindowLeft + static_cast<int>(prompt.size());
  const bool up = t_.WaitUntil([&] {
    if (t_.CursorColumn() != column) return false;
    if (colour != kAnyColour && t_.Cell(kWindowLeft, t_.CursorRow()).foreground != colour)
      return false;
    const std::string text = WindowText(t_, t_.CursorRow());
    // The size test comes first because the subtraction would wrap round on a row shorter than the
    // prompt, and substr would throw.
    return text.size() >= shown.size() && text.substr(text.size() - shown.size()) == shown;
  });
  if (!up) {
    ADD_FAILURE() << "no question \"" << prompt << "\"\n" << t_.ScreenText();
    return false;
  }
  return Answer(answer);
}

bool Copier::WaitForFloppyQuestion(bool out_of_space) {
  const auto question_up = [&] {
    // The 28 characters of the question and one blank put the cursor at column 41.
    return t_.CursorColumn() == kWindowLeft + 29 && t_.CursorRow() == 10 &&
           WindowText(t_, 10) == "Enter Drive&Path to copy to:";
  };
  // The question asked before may still stand on the screen while the program works on the
  // answer: wait for the question with the first line that this one should have.
  const std::string first =
      out_of_space ? "Out of space, enter new disk." : "Please enter a new disk.";
  const bool up = t_.WaitUntil(
      [&] { return question_up() && WindowText(t_, 8) == first && WindowText(t_, 9).empty(); });
  if (up) return true;
  // After the timeout the screen is checked once more to tell a question that never came from one
  // standing under the wrong first line.
  if (!question_up())
    ADD_FAILURE() << "no floppy question\n" << t_.ScreenText();
  else
    ADD_FAILURE() << "the floppy question should open with \"" << first << "\"\n"
                  << t_.ScreenText();
  return false;
}

bool Copier::Floppy(std::string_view destination, bool out_of_space) {
  // The destination is typed only once the right question is up; otherwise the failure is already
  // recorded and false is returned.
  return WaitForFloppyQuestion(out_of_space) && Answer(destination);
}

}  // namespace copier_test
