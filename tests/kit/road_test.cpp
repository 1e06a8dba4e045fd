// The whole road of an order on the sample board of examples/board, byte for byte: the
// checker's found list and its dated report, the operator's edit, the copier on a terminal
// (pauses at 0) answering each question as it comes, the floppies, files.lst, KOPALO.TXT and
// USE.TXT as the copier left them, then listdesc's letter.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "copier_desk.hpp"
#include "listdesc_board.hpp"
#include "program_runner.hpp"
#include "terminal_harness.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::CrLfLines;
using testing_support::ReadFile;
using testing_support::TempDir;

// The board is used in place: Drives() maps N:, P: and R: straight onto this tree, so whatever a
// program wrote to those drives would change the examples themselves.
const fs::path kBoard = fs::path(TOOLKIT_EXAMPLES) / "board";
// The interpreter's whole answer to one copy. USE.TXT is compared with it exactly, so a second
// message in that file, or none, fails the test.
const std::string kCopied = "        1 file(s) copied\r\n";

// The date as the checkers' reports write it, in local time. It takes 14 characters, as in "01 -
// 02 - 1996", which with the closing null fits the 16 bytes of the buffer.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m - %d - %Y", &local);
  return text;
}

// Every file of a floppy: its name there and the board file whose bytes it must hold.
void ExpectFloppy(const fs::path& floppy, const std::map<std::string, std::string>& expected) {
  // Keyed by the name exactly as the floppy holds it, so a file that arrives in another letter
  // case counts as a different file.
  std::map<std::string, std::string> held;
  for (const auto& entry : fs::directory_iterator(floppy))
    held[entry.path().filename().string()] = ReadFile(entry.path());
  std::map<std::string, std::string> wanted;
  for (const auto& [name, board_file] : expected) wanted[name] = ReadFile(kBoard / board_file);
  // One comparison of whole maps catches a missing file, an extra one, a wrong name and wrong
  // bytes alike. A leftover temporary file would fail here too.
  EXPECT_EQ(held, wanted) << floppy;
}

// The operator's working directory: the sample board's files for it, DIRLIST. copied from the
// board, the interpreter linked in, two floppies.
class SampleBoardRoad : public ::testing::Test {
 protected:
  // The directories come first because the copies and the link below need their parent to exist.
  // Any filesystem call that fails here throws, which fails the test before a program is run.
  void SetUp() override {
    fs::create_directories(work());
    fs::create_directories(floppy_a());
    fs::create_directories(floppy_b());
    // These are copies because the working directory is changed during the run: the programs write
    // their lists there, and listdesc erases files.lst.
    for (const char* name : {"order.txt", "finddsc.drs", "FINDSPC.DRS", "special.txt"})
      fs::copy_file(kBoard / name, work() / name);
    fs::copy_file(kBoard / "R/ARLO/DIRLIST", work() / "DIRLIST");
    // The copier runs the interpreter it finds in its working directory, so the link has to carry
    // this very name.
    fs::create_symlink(testing_support::BinPath("COMMAND.COM"), work() / "COMMAND.COM");
  }

  fs::path work() const { return dir_ / "work"; }
  fs::path floppy_a() const { return dir_ / "floppyA"; }
  fs::path floppy_b() const { return dir_ / "floppyB"; }
  // Every program of a road gets the same map, so a DOS path means the same host file at each
  // stage: P:\5\SUNSET.GIF is P/5/SUNSET.GIF under the board. A: and B: lead to the temporary
  // floppies.
  std::map<std::string, std::string> Drives() const {
    return {{"DOS_DRIVE_N", (kBoard / "N").string()},
            {"DOS_DRIVE_P", (kBoard / "P").string()},
            {"DOS_DRIVE_R", (kBoard / "R").string()},
            {"DOS_DRIVE_A", floppy_a().string()},
            {"DOS_DRIVE_B", floppy_b().string()}};
  }
  // For the programs that need no operator. Standard input is closed, so one that asked a question
  // would meet the end of input instead of waiting for an answer.
  testing_support::RunResult Run(const std::string& program, std::vector<std::string> args) {
    testing_support::RunSpec spec;
    spec.program = program;
    spec.args = std::move(args);
    spec.cwd = work();
    spec.env = Drives();
    spec.close_stdin = true;
    return testing_support::Run(spec);
  }
  // For the copiers, which hold a dialogue with the operator. The pause setting is added after the
  // drive map is assigned, since that assignment replaces the whole environment map.
  testing_support::TerminalOptions OnTerminal(const std::string& program) const {
    testing_support::TerminalOptions options;
    options.program = program;
    options.cwd = work().string();
    options.env = Drives();
    options.env["TOOLKIT_PAUSE_SCALE"] = "0";
    return options;
  }
  std::string Read(const std::string& name) const { return ReadFile(work() / name); }

  // googletest builds a new fixture for each test, so each road starts in a directory of its own
  // and neither sees the other's lists or floppies.
  TempDir dir_;
};

// Each stage reads what the one before it left in work(). What a later stage depends on is checked
// with ASSERT, so the road stops at the first broken stage; side reports are checked with EXPECT.
TEST_F(SampleBoardRoad, CheckorderThenCopyorderThenListdesc) {
  const auto check = Run("checkorder", {"order.txt", "found.ord"});
  ASSERT_EQ(check.exit_code, 0) << check.out << check.err;
  // Pairs of lines: a name, then its directory number. The names need not be spelled as on the
  // board: SPACEGAM.ZIP here is the board's SpaceGam.zip.
  const std::string found = CrLfLines(
      {"ARCHIVR.ZIP", "1", "SPACEGAM.ZIP", "2", "BLOCKS.ZIP", "2", "README.TXT", "3", "SUNSET.GIF",
       "5", "COMET.GIF", "5", "termprog.zip", "12", "NEWGAME.ZIP", "96", "OLDBBS.ZIP", "104"});
  ASSERT_EQ(Read("found.ord"), found);
  // A file that is not found goes into this report and does not fail the run: the exit code above
  // is still 0.
  EXPECT_EQ(Read("findfil.not"),
            CrLfLines({std::string(14, '-'), Today(), std::string(14, '-'),
                       "\"ORDER.TXT FOUND.ORD\"", "NOTE:   NOSUCH.ZIP was not found."}));

  // The operator puts the second half on a fresh floppy and adds an entry by hand, with the
  // wrong directory.
  testing_support::WriteFile(work() / "found.ord", CrLfLines({"ARCHIVR.ZIP",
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
                                                              "5"}));
  {
    // The answers must come in the order of the questions: menu choice, list name, first floppy,
    // then the second floppy, which the DISK line in the edited list calls for.
    copier_test::Copier copier(OnTerminal("copyorder"));
    ASSERT_TRUE(copier.Menu("1"));
    ASSERT_TRUE(copier.FileName("found.ord"));
    ASSERT_TRUE(copier.Floppy("A:"));
    ASSERT_TRUE(copier.Floppy("B:"));
    ASSERT_EQ(copier.End(), 0) << copier.Screen();
  }
  // The copies carry the board's spelling, not the list's: README.TXT in found.ord arrives as
  // readme.txt.
  ExpectFloppy(floppy_a(), {{"ARCHIVR.ZIP", "N/1/ARCHIVR.ZIP"},
                            {"SpaceGam.zip", "N/2/SpaceGam.zip"},
                            {"BLOCKS.ZIP", "N/2/BLOCKS.ZIP"},
                            {"readme.txt", "N/3/readme.txt"}});
  // The directory number is not always the directory's name: 96 leads to N/UP, while 104 leads to
  // P/104. CHIMES.VOC must be absent, for the copier did not find it.
  ExpectFloppy(floppy_b(), {{"SUNSET.GIF", "P/5/SUNSET.GIF"},
                            {"Comet.gif", "P/5/Comet.gif"},
                            {"TermProg.zip", "N/12/TermProg.zip"},
                            {"NEWGAME.ZIP", "N/UP/NEWGAME.ZIP"},
                            {"OLDBBS.ZIP", "P/104/OLDBBS.ZIP"}});
  // Here names are in capitals, padded to 21 columns, and a rule stands before, between and after
  // the disks. The directory number is not padded, so [Dir 12] moves the rest of its line one
  // column to the right.
  const std::string list = copier_test::ListFile(
      {copier_test::kRule, "ARCHIVR.ZIP          [Dir 1]  is on disk #1",
       "SPACEGAM.ZIP         [Dir 2]  is on disk #1", "BLOCKS.ZIP           [Dir 2]  is on disk #1",
       "README.TXT           [Dir 3]  is on disk #1", copier_test::kRule,
       "SUNSET.GIF           [Dir 5]  is on disk #2", "COMET.GIF            [Dir 5]  is on disk #2",
       "TERMPROG.ZIP         [Dir 12]  is on disk #2",
       "NEWGAME.ZIP          [Dir 96]  is on disk #2",
       "OLDBBS.ZIP           [Dir 104]  is on disk #2", copier_test::kRule});
  ASSERT_EQ(Read("files.lst"), list);
  // The entry added by hand names directory 5, so it is sought in P:\5. The miss is noted here,
  // and the copier still ends with 0.
  EXPECT_EQ(Read("KOPALO.TXT"), "P:\\5\\CHIMES.VOC not found!\r\n");
  // Nine files were copied, yet one message is left: each copy's output replaces the one before.
  EXPECT_EQ(Read("USE.TXT"), kCopied);  // what the last copy said

  const auto letter = Run("listdesc", {});
  ASSERT_EQ(letter.exit_code, 0) << letter.out << letter.err;
  using listdesc_test::Heading;
  // Groups follow files.lst, and the change of disk between 03 and 05 leaves no trace. The number
  // given to Heading shrinks as its text grows: 19 for two characters, 18 for the three of "104".
  EXPECT_EQ(Read("files.dsc"),
            listdesc_test::LetterWith(listdesc_test::Lines({
                Heading(19, "01"),
                {"ARCHIVR.ZIP     416  01-02-96  Packs and unpacks archives",
                 "                               Handles nested archives and long comments."},
                Heading(19, "02"),
                {"SPACEGAM.ZIP    392  01-02-96  Space trading game for one player",
                 "BLOCKS.ZIP      376  01-02-96  Falling blocks, with a high score table",
                 "                               Two players on one keyboard."},
                Heading(19, "03"),
                {"README.TXT      416  01-02-96  How to order files from this board",
                 "                               Prices, postage and floppy sizes."},
                Heading(19, "05"),
                {"SUNSET.GIF      400  01-02-96  A sunset over the lake, 320 x 200",
                 "COMET.GIF       392  01-02-96  The comet of last spring, 640 x 480",
                 "                               Scanned from a print."},
                Heading(19, "12"),
                {"TERMPROG.ZIP    464  01-02-96  Terminal program with a dialling directory",
                 "                               Scripts, several transfer protocols."},
                Heading(19, "96"),
                {"NEWGAME.ZIP     432  01-02-96  A new adventure game, uploaded last week",
                 "                               Needs a colour screen."},
                Heading(18, "104"),
                {"OLDBBS.ZIP      432  01-02-96  The board software of the early years",
                 "                               Kept for its history."},
            })));
  EXPECT_FALSE(fs::exists(work() / "files.lst"));  // erased at the normal end
}

// The same road for special files, where a full DOS path stands in place of the directory number.
// The found list goes to the copier unedited.
TEST_F(SampleBoardRoad, CheckspecialThenCopyspclThenListdesc) {
  const auto check = Run("checkspecial", {"special.txt", "found.spc"});
  ASSERT_EQ(check.exit_code, 0) << check.out << check.err;
  ASSERT_EQ(Read("found.spc"), CrLfLines({"FONTS.ZIP", "P:\\EXTRA\\", "clipart.zip", "P:\\EXTRA\\",
                                          "PUZZLE.ZIP", "N:\\UP\\"}));
  EXPECT_EQ(Read("findspc.not"),
            CrLfLines({std::string(14, '-'), Today(), std::string(14, '-'),
                       "\"SPECIAL.TXT FOUND.SPC\"", "NOTE:   MISSING.ZIP was not found."}));
  {
    // There is no DISK line in this list and all three files fit, so one floppy is asked for.
    copier_test::Copier copier(OnTerminal("copyspcl"));
    ASSERT_TRUE(copier.Menu("1"));
    ASSERT_TRUE(copier.FileName("found.spc"));
    ASSERT_TRUE(copier.Floppy("A:"));
    ASSERT_EQ(copier.End(), 0) << copier.Screen();
  }
  ExpectFloppy(floppy_a(), {{"FONTS.ZIP", "P/EXTRA/FONTS.ZIP"},
                            {"Clipart.zip", "P/EXTRA/Clipart.zip"},
                            {"Puzzle.zip", "N/UP/Puzzle.zip"}});
  ASSERT_EQ(Read("files.lst"),
            copier_test::ListFile(
                {copier_test::kRule, "FONTS.ZIP            [Dir P:\\EXTRA\\]  is on disk #1",
                 "CLIPART.ZIP          [Dir P:\\EXTRA\\]  is on disk #1",
                 "PUZZLE.ZIP           [Dir N:\\UP\\]  is on disk #1", copier_test::kRule}));
  // With every file found, the copier does not create the list of misses at all, not even an empty
  // one.
  EXPECT_FALSE(fs::exists(work() / "KOPALO.TXT"));
  EXPECT_EQ(Read("USE.TXT"), kCopied);

  const auto letter = Run("listdesc", {});
  ASSERT_EQ(letter.exit_code, 0) << letter.out << letter.err;
  using listdesc_test::Heading;
  // The path itself is the heading, and CLIPART.ZIP falls under the one that FONTS.ZIP opened
  // because both lines name the same directory.
  EXPECT_EQ(Read("files.dsc"),
            listdesc_test::LetterWith(listdesc_test::Lines({
                Heading(15, "P:\\EXTRA\\"),
                {"FONTS.ZIP       376  01-02-96  Screen fonts for the text mode",
                 "CLIPART.ZIP     392  01-02-96  Clip art for letters and notices",
                 "                               Black and white drawings."},
                Heading(17, "N:\\UP\\"),
                {"PUZZLE.ZIP      424  01-02-96  Sliding puzzle with pictures"},
            })));
}

}  // namespace
