#include "road.hpp"

#include <csignal>
#include <stdexcept>

#include "copier_desk.hpp"
#include "fat_case.hpp"
#include "program_runner.hpp"
#include "terminal_harness.hpp"

namespace fault_test {

namespace fs = std::filesystem;
using testing_support::CrLfLines;
using testing_support::ReadFile;

namespace {

const fs::path kBoard = fs::path(TOOLKIT_EXAMPLES) / "board";

std::string BoardFile(const std::string& name) { return ReadFile(kBoard / name); }

const Road& RoadNamed(const std::vector<Road>& roads, const std::string& name) {
  for (const Road& road : roads)
    if (road.name == name) return road;
  throw std::invalid_argument("no road " + name);
}

// The found list of the sample order, split by the operator after its fourth file, with an
// entry added by hand in the wrong directory (it goes to KOPALO.TXT).
std::string SplitFoundList() {
  return CrLfLines({"ARCHIVR.ZIP",
                    "1",
                    "SPACEGAM.ZIP",
                    "2",
                    "BLOCKS.ZIP",
                    "2",
                    "README.TXT",
                    "3",
                    "DISK",
                    "SUNSET.GIF",
                    "5",
                    "COMET.GIF",
                    "5",
                    "termprog.zip",
                    "12",
                    "NEWGAME.ZIP",
                    "96",
                    "OLDBBS.ZIP",
                    "104",
                    "CHIMES.VOC",
                    "5"});
}

// files.lst as copyorder leaves it for that list.
std::string CopiedList() {
  using copier_test::kRule;
  return copier_test::ListFile(
      {kRule, "ARCHIVR.ZIP          [Dir 1]  is on disk #1",
       "SPACEGAM.ZIP         [Dir 2]  is on disk #1", "BLOCKS.ZIP           [Dir 2]  is on disk #1",
       "README.TXT           [Dir 3]  is on disk #1", kRule,
       "SUNSET.GIF           [Dir 5]  is on disk #2", "COMET.GIF            [Dir 5]  is on disk #2",
       "TERMPROG.ZIP         [Dir 12]  is on disk #2",
       "NEWGAME.ZIP          [Dir 96]  is on disk #2",
       "OLDBBS.ZIP           [Dir 104]  is on disk #2", kRule});
}

// What an earlier order left in a report.
std::string OldReport(const std::string& order) {
  return CrLfLines({std::string(14, '-'), "01 - 02 - 1996", std::string(14, '-'),
                    "\"" + order + "\"", "NOTE:   LOST.ZIP was not found."});
}

// The same roads onto FAT images (each drive a slot, as `floppy new` makes one), with mtools'
// calls swept too, and `floppy`'s own.
void AddFatRoads(std::vector<Road>& roads) {
  for (const char* copier : {"copyorder", "copyspcl"}) {
    Road road = RoadNamed(roads, copier);
    road.name += "_fat";
    road.programs.push_back(kMtools);
    road.drives = Drives::kImages;
    roads.push_back(road);
  }
  // The interpreter onto an image over an older copy (a temporary name, then the rename) and
  // off an image over an older file.
  roads.push_back({"COMMAND.COM_onto_fat",
                   kInterpreter,
                   {"/c", "copy N:\\1\\ARCHIVR.ZIP A: > USE.TXT"},
                   false,
                   "",
                   {{"USE.TXT", "Insufficient disk space\r\n"}},
                   {{"USE.TXT", Leaves::kAnything}},
                   "",
                   {kInterpreter, kMtools},
                   Drives::kImages});
  roads.push_back({"COMMAND.COM_off_fat",
                   kInterpreter,
                   {"/c", "copy A:\\SUNSET.GIF SUNSET.GIF > USE.TXT"},
                   false,
                   "",
                   {{"USE.TXT", "Insufficient disk space\r\n"}, {"SUNSET.GIF", "an older one\r\n"}},
                   {{"USE.TXT", Leaves::kAnything}, {"SUNSET.GIF", Leaves::kWholeOrOld}},
                   "",
                   {kInterpreter, kMtools},
                   Drives::kImages});
  // floppy: a new blank disk, another disk put in, the disk taken out. The slot is the
  // drive's link: the old disk or the new one, never none or another.
  const std::map<std::string, Leaves> slot = {{"A", Leaves::kWholeOrOld}};
  Road made{
      "floppy_new",        "floppy",           {"new", "A:", "disk2.img"}, false, "", {}, slot, "",
      {"floppy", kMtools}, Drives::kSlotInWork};
  made.outputs["disk2.img"] = Leaves::kWholeOrOld;
  roads.push_back(made);
  roads.push_back({"floppy_insert",
                   "floppy",
                   {"insert", "A:", "disk2.img"},
                   false,
                   "",
                   {},
                   slot,
                   "",
                   {"floppy"},
                   Drives::kSlotInWork});
  roads.push_back({"floppy_eject",
                   "floppy",
                   {"eject", "A:"},
                   false,
                   "",
                   {},
                   slot,
                   "",
                   {"floppy"},
                   Drives::kSlotInWork});
}

std::vector<Road> MakeRoads() {
  std::vector<Road> roads;
  const std::string old_found = CrLfLines({"EARLIER.ZIP", "7"});
  roads.push_back({"checkorder",
                   "checkorder",
                   {"order.txt", "found.ord"},
                   false,
                   "",
                   {{"order.txt", BoardFile("order.txt")},
                    {"finddsc.drs", BoardFile("finddsc.drs")},
                    {"found.ord", old_found},
                    {"findfil.not", OldReport("EARLIER.TXT FOUND.ORD")}},
                   {{"found.ord", Leaves::kWholeOrOld}, {"findfil.not", Leaves::kWholeLines}},
                   "",
                   {"checkorder"}});
  roads.push_back({"checkspecial",
                   "checkspecial",
                   {"special.txt", "found.spc"},
                   false,
                   "",
                   {{"special.txt", BoardFile("special.txt")},
                    {"FINDSPC.DRS", BoardFile("FINDSPC.DRS")},
                    {"found.spc", CrLfLines({"EARLIER.ZIP", "P:\\EXTRA\\"})},
                    {"findspc.not", OldReport("EARLIER.TXT FOUND.SPC")}},
                   {{"found.spc", Leaves::kWholeOrOld}, {"findspc.not", Leaves::kWholeLines}},
                   "",
                   {"checkspecial"}});
  const std::map<std::string, Leaves> copier_outputs = {{"files.lst", Leaves::kLinesOnly},
                                                        {"KOPALO.TXT", Leaves::kLinesOnly},
                                                        {"USE.TXT", Leaves::kAnything}};
  const std::string old_log = "P:\\5\\EARLIER.ZIP not found!\r\n";
  const std::string interpreter = "-> " + testing_support::BinPath(kInterpreter);
  roads.push_back({"copyorder",
                   "copyorder",
                   {},
                   true,
                   "found.ord",
                   {{"DIRLIST", BoardFile("R/ARLO/DIRLIST")},
                    {"COMMAND.COM", interpreter},
                    {"found.ord", SplitFoundList()},
                    {"KOPALO.TXT", old_log},
                    {"USE.TXT", "        1 file(s) copied\r\n"}},
                   copier_outputs,
                   "",
                   {"copyorder", kInterpreter}});
  roads.push_back({"copyspcl",
                   "copyspcl",
                   {},
                   true,
                   "special.ord",
                   {{"COMMAND.COM", interpreter},
                    {"special.ord", BoardFile("special.ord")},
                    {"KOPALO.TXT", old_log}},
                   copier_outputs,
                   "",
                   {"copyspcl", kInterpreter}});
  roads.push_back({"listdesc",
                   "listdesc",
                   {},
                   false,
                   "",
                   {{"files.lst", CopiedList()},
                    {"finddsc.drs", BoardFile("finddsc.drs")},
                    {"files.dsc", CrLfLines({"An earlier customer's letter"})}},
                   {{"files.dsc", Leaves::kWholeOrOld}, {"files.lst", Leaves::kConsumed}},
                   "files.dsc",
                   {"listdesc"}});
  roads.push_back({"pairpick",
                   "pairpick",
                   {"order.txt", "found.ord", "picked.txt"},
                   false,
                   "",
                   {{"order.txt", BoardFile("order.txt")},
                    {"found.ord", SplitFoundList()},
                    {"picked.txt", CrLfLines({"EARLIER.ZIP"})}},
                   {{"picked.txt", Leaves::kWholeOrOld}},
                   "",
                   {"pairpick"}});
  // The interpreter alone, as the copier starts it, onto a floppy that holds an older copy.
  roads.push_back({"COMMAND.COM",
                   kInterpreter,
                   {"/c", "copy N:\\1\\ARCHIVR.ZIP A: > USE.TXT"},
                   false,
                   "",
                   {{"USE.TXT", "Insufficient disk space\r\n"}},
                   {{"USE.TXT", Leaves::kAnything}},
                   "",
                   {kInterpreter}});
  AddFatRoads(roads);
  return roads;
}

}  // namespace

const std::vector<Road>& Roads() {
  static const std::vector<Road> roads = MakeRoads();
  return roads;
}

const Road& RoadNamed(const std::string& name) { return RoadNamed(Roads(), name); }

void SetUpCase(const Road& road, const fs::path& dir) {
  fs::create_directories(dir / "board");
  for (const char* drive : {"N", "P", "R"})
    fs::copy(kBoard / drive, dir / "board" / drive, fs::copy_options::recursive);
  for (const auto& [name, bytes] : road.work) {
    const fs::path path = dir / "work" / name;
    fs::create_directories(path.parent_path());
    if (bytes.rfind("-> ", 0) == 0)
      fs::create_symlink(bytes.substr(3), path);
    else
      testing_support::WriteFile(path, bytes);
  }
  switch (road.drives) {
    case Drives::kDirectories:
      for (const std::string& floppy : kFloppies) fs::create_directories(dir / ("floppy" + floppy));
      // The interpreter's own road: an older ARCHIVR.ZIP on the floppy that the copy replaces.
      if (road.name == "COMMAND.COM")
        testing_support::WriteFile(dir / "floppyA/ARCHIVR.ZIP", "an older copy\r\n");
      break;
    case Drives::kImages:
      for (const std::string& floppy : kFloppies) {
        Tree files;
        if (floppy == "A" && road.name == "COMMAND.COM_onto_fat")
          files["ARCHIVR.ZIP"] = "an older copy\r\n";
        if (floppy == "A" && road.name == "COMMAND.COM_off_fat")
          files["SUNSET.GIF"] = BoardFile("P/5/SUNSET.GIF");
        const fs::path image = dir / ("floppy" + floppy + ".img");
        MakeImage(image, files);
        fs::create_symlink(image, dir / ("slot" + floppy));
      }
      break;
    case Drives::kSlotInWork:
      fs::create_directories(dir / "work");
      MakeImage(dir / "work/disk1.img", {{"ORDER1.TXT", "the first disk\r\n"}});
      if (road.name != "floppy_new")
        MakeImage(dir / "work/disk2.img", {{"ORDER2.TXT", "the second disk\r\n"}});
      fs::create_symlink(dir / "work/disk1.img", dir / "work/A");
      break;
  }
}

namespace {

std::string DriveVariable(const Road& road, const fs::path& dir, const std::string& floppy) {
  switch (road.drives) {
    case Drives::kDirectories: return (dir / ("floppy" + floppy)).string();
    case Drives::kImages: return (dir / ("slot" + floppy)).string();
    case Drives::kSlotInWork: return (dir / "work" / floppy).string();
  }
  return "";
}

// The text of a row from column `first` to just before the cursor, trailing blanks dropped.
std::string BeforeCursor(const testing_support::TerminalSession& t, int row) {
  if (t.CursorColumn() <= 1) return "";
  return copier_test::WindowText(t, row, 1, t.CursorColumn() - 1);
}

bool EndsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// kFloppyUntold: the floppy question with its first line blank (the write that drew it was
// the one failed), so that which of the two it is cannot be seen.
enum class Question { kNone, kMenu, kFileName, kFloppy, kOutOfSpace, kFloppyUntold };

// The question the cursor stands after, in the copier's window or, when it has no terminal of
// its own, in its plain output: the prompt right before the cursor.
Question Asked(const testing_support::TerminalSession& t) {
  const int row = t.CursorRow();
  const std::string text = BeforeCursor(t, row);
  if (EndsWith(text, "1] By File  2] By Input?")) return Question::kMenu;
  if (EndsWith(text, "File name:")) return Question::kFileName;
  constexpr std::string_view kFloppyPrompt = "Enter Drive&Path to copy to: ";
  const int left = t.CursorColumn() - static_cast<int>(kFloppyPrompt.size());
  if (EndsWith(text, "Enter Drive&Path to copy to:") && row > 2 && left >= 1 &&
      copier_test::WindowText(t, row - 1, left, left + 56).empty()) {
    // Its first line, two rows up, tells a new floppy from one after a copy that failed.
    const std::string first = copier_test::WindowText(t, row - 2, left, left + 56);
    if (first == "Please enter a new disk.") return Question::kFloppy;
    if (first == "Out of space, enter new disk.") return Question::kOutOfSpace;
    if (first.empty()) return Question::kFloppyUntold;
  }
  return Question::kNone;
}

// Types the answer and Enter, and waits until the echo has moved the cursor off the
// question (or the program has ended). Only the cursor counts: the echo starts by placing
// the cursor where it stands, and the question must not be taken for a new one meanwhile.
// The move is looked for at every moment of the output: a copy that fails at once brings
// the next floppy question, whose cursor stands on the same cell, and all of that may come
// in one read, after which the screen alone would show no move.
// False when the program took nothing (it has ended, or stands still): then nothing more is
// typed.
bool Answer(testing_support::TerminalSession& t, std::string_view answer, Outcome& outcome) {
  const int column = t.CursorColumn(), row = t.CursorRow();
  t.Type(answer);
  t.Type("\r");
  const bool taken =
      t.WaitUntilSeen([&] { return t.CursorColumn() != column || t.CursorRow() != row; });
  if (!taken && t.running())
    outcome.stood_at = "the answer \"" + std::string(answer) + "\" was not taken";
  return taken;
}

// Answers each question as it comes until the copier ends, or until no question came (it
// ended, or stands still: the wait for its end tells which).
void DriveCopier(const Road& road, testing_support::TerminalSession& t, Outcome& outcome) {
  std::size_t floppies = 0;
  while (t.running()) {
    Question q = Question::kNone;
    if (!t.WaitUntil([&] { return (q = Asked(t)) != Question::kNone; }, 20)) {
      if (t.running()) outcome.stood_at = "no question came";
      return;
    }
    switch (q) {
      case Question::kMenu:
        outcome.questions.push_back("menu");
        if (!Answer(t, "1", outcome)) return;
        break;
      case Question::kFileName:
        outcome.questions.push_back("file");
        if (!Answer(t, road.order, outcome)) return;
        break;
      case Question::kFloppy:
      case Question::kOutOfSpace:
      case Question::kFloppyUntold:
        outcome.questions.push_back(q == Question::kFloppy       ? "floppy"
                                    : q == Question::kOutOfSpace ? "floppy!"
                                                                 : "floppy?");
        if (floppies < kFloppies.size()) {
          if (!Answer(t, kFloppies[floppies++] + ":", outcome)) return;
        } else {
          outcome.quit = true;
          if (road.program == "copyorder")
            Answer(t, "QUIT", outcome);  // the last thing typed either way
          else
            t.Type("\x03");
          return;
        }
        break;
      case Question::kNone: break;
    }
  }
}

}  // namespace

Outcome RunRoad(const Road& road, const fs::path& dir,
                const std::map<std::string, std::string>& env) {
  testing_support::TerminalOptions options;
  options.program = road.program;
  options.args = road.args;
  options.cwd = (dir / "work").string();
  options.env = env;
  options.env["DOS_DRIVE_N"] = (dir / "board/N").string();
  options.env["DOS_DRIVE_P"] = (dir / "board/P").string();
  options.env["DOS_DRIVE_R"] = (dir / "board/R").string();
  for (const std::string& floppy : kFloppies)
    options.env["DOS_DRIVE_" + floppy] = DriveVariable(road, dir, floppy);
  Outcome outcome;
  testing_support::TerminalSession t(options);
  if (road.copier) DriveCopier(road, t, outcome);
  outcome.exit_code = t.WaitExit(20);
  if (outcome.exit_code == -2) {
    outcome.stuck_screen = t.ScreenText() + "(the cursor at column " +
                           std::to_string(t.CursorColumn()) + ", row " +
                           std::to_string(t.CursorRow()) + ")";
    t.Kill(SIGKILL);
    t.WaitExit(20);
  }
  outcome.signal = t.signal();
  outcome.shown = t.Output();
  outcome.modes_given_back = t.ModesCanonical();
  outcome.cursor_shown = t.CursorVisible();
  return outcome;
}

}  // namespace fault_test
