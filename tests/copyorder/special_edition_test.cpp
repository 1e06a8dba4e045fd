// copyspcl: directories by path as text, no directory list, no QUIT, the title's edition mark
// at start-up only, and a table of 1000 entries.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "copier_board.hpp"

namespace copier_test {
namespace {

using testing_support::CrLfLines;

// Runs copyspcl, where an order pairs each name with a path as text instead of a directory number.
// SpecialEdition builds the options for a run from the board, an order file and the scripted
// input, and the tests compare the list, the log, the echo and floppy A. The path is joined to the
// name just as it was given, so its closing backslash decides which file is meant.
const std::string kLongDir = std::string(36, 'D');  // "C:\" + 36 + "\" is 40 characters

// C is drive C: and work is the current directory of the run, where an empty path finds LOCAL.ZIP.
const Files kBoard = {
    {"C/EXTRA/GAME.ZIP", "game"},
    {"work/LOCAL.ZIP", "local"},
    {"C/" + kLongDir + "/LONG.ZIP", "long"},
};

// The special edition over the board above, with its order file and what is typed.
CopierOptions SpecialEdition(std::string order_file, std::string input) {
  CopierOptions options;
  options.program = "copyspcl";
  options.no_dirlist = true;  // the edition reads none
  options.files = kBoard;
  // Written even when the order is empty; a script that gives an empty file name does not read it.
  options.files["work/order.txt"] = std::move(order_file);
  options.input = std::move(input);
  return options;
}

TEST(SpecialEdition, OrderFileOfNamesAndPaths) {
  // The log shows path and name joined with nothing between: "C:\EXTRA" and "GAME.ZIP" give
  // C:\EXTRAGAME.ZIP. In the last two cases the joined text names a file that is on the board, yet
  // it must not be found, because the name itself is empty or holds a directory.
  const struct {
    const char* what;
    std::vector<std::string> order;
    std::vector<std::string> list;
    Files floppy;
    std::string log;
  } cases[] = {
      {"a name and its path", {"GAME.ZIP", "C:\\EXTRA\\"},
       {kDashes, Line("GAME.ZIP", "C:\\EXTRA\\", 1), kDashes}, {{"GAME.ZIP", "game"}}, ""},
      {"a path line keeps its first 40 characters",
       {"LONG.ZIP", "C:\\" + kLongDir + "\\IGNORED\\"},
       {kDashes, Line("LONG.ZIP", "C:\\" + kLongDir + "\\", 1), kDashes}, {{"LONG.ZIP", "long"}},
       ""},
      {"an empty path is the current directory", {"LOCAL.ZIP", ""},
       {kDashes, Line("LOCAL.ZIP", "", 1), kDashes}, {{"LOCAL.ZIP", "local"}}, ""},
      {"a path without its closing backslash runs into the name", {"GAME.ZIP", "C:\\EXTRA"},
       {kDashes, kDashes}, {}, "C:\\EXTRAGAME.ZIP not found!\r\n"},
      {"a marker takes no path line", {"DISK", "GAME.ZIP", "C:\\EXTRA\\"},
       {kDashes, kDashes, Line("GAME.ZIP", "C:\\EXTRA\\", 2), kDashes}, {{"GAME.ZIP", "game"}},
       ""},
      {"an empty name is never looked up, whatever its path names", {"", "C:\\EXTRA\\GAME.ZIP"},
       {kDashes, kDashes}, {}, "C:\\EXTRA\\GAME.ZIP not found!\r\n"},
      {"a name with a directory is still not looked up", {"EXTRA\\GAME.ZIP", "C:\\"},
       {kDashes, kDashes}, {}, "C:\\EXTRA\\GAME.ZIP not found!\r\n"},
  };
  for (const auto& c : cases) {
    // Two floppy answers serve all cases: the one with DISK uses both, the others leave the second
    // unread.
    const CopierRun r =
        RunCopier(SpecialEdition(CrLfLines(c.order), "1\norder.txt\nA:\nA:\n"));
    EXPECT_EQ(r.run.exit_code, 0) << c.what << "\n" << r.run.err << r.run.out;
    EXPECT_EQ(r.list, ListOf(c.list)) << c.what;
    // Compares the whole floppy, so an extra file fails the case as well as a missing one.
    EXPECT_EQ(r.floppy_a, c.floppy) << c.what;
    EXPECT_EQ(r.log, c.log) << c.what;
  }
}

// The order on standard input after an empty file name that ended in CR LF: its LF starts no
// order line, so names and paths stay paired.
TEST(SpecialEdition, OrderOnStandardInputAfterAnAnswerEndedByCrLf) {
  const CopierRun r = RunCopier(
      SpecialEdition("", "1\r\n\r\nGAME.ZIP\r\nC:\\EXTRA\\\r\n\x1a\r\nA:\r\n"));
  EXPECT_EQ(r.run.exit_code, 0) << r.run.out << r.run.err;
  EXPECT_EQ(r.list, ListOf({kDashes, Line("GAME.ZIP", "C:\\EXTRA\\", 1), kDashes}));
  EXPECT_EQ(r.floppy_a, (Files{{"GAME.ZIP", "game"}}));
  EXPECT_EQ(r.log, "");
}

TEST(SpecialEdition, EchoesTitleAndKeyboard) {
  CopierOptions options =
      SpecialEdition(CrLfLines({"GAME.ZIP", "C:\\EXTRA\\"}), "1\norder.txt\nA:\n");
  CopierRun r = RunCopier(options);
  EXPECT_NE(r.run.err.find("Path->: C:\\EXTRA\\\nDirectory: C:\\EXTRA\\\nFile Name: GAME.ZIP\n"),
            std::string::npos) << r.run.err;
  EXPECT_EQ(Count(r.run.err, " (Spcl Vr)          Tarn Lofter"), 1u) << "the mark at start-up";
  // The title without the edition mark appears twice, apart from the marked one at start-up.
  EXPECT_EQ(Count(r.run.err, "Tarn Lofter  Vr 1.0  by Arlo Kesterman"), 2u);

  // The order file is still on the board, but answer 2 takes the order from the keyboard. The
  // leading marker and "disk" need the two floppy answers.
  options.input = "2\nGAME.ZIP\nC:\\EXTRA\\\ndisk\nDONE\nA:\nA:\n";
  r = RunCopier(options);
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  // With no terminal what is typed is not echoed.
  EXPECT_NE(r.run.err.find("File Name: \nDirectory: \nDrive/Path: C:\\EXTRA\\\n"
                           "Directory: C:\\EXTRA\\\nFile Name: GAME.ZIP\n"),
            std::string::npos) << r.run.err;
  // A typed marker is echoed here, with 0 for path and directory, and "disk" is shown in capitals.
  EXPECT_NE(r.run.err.find("Drive/Path: 0\nDirectory: 0\nFile Name: DISK\n"), std::string::npos);
  // This edition asks "Directory: " for a path, never the numbered question.
  EXPECT_EQ(Count(r.run.err, "Directory #: "), 0u);
  EXPECT_EQ(r.list, ListOf({kDashes, Line("GAME.ZIP", "C:\\EXTRA\\", 1), kDashes, kDashes}));
}

// QUIT is tried as the first floppy and the copy to it fails, so a new disk is asked for. A: then
// becomes disk 2, which explains the two lines of dashes before GAME.ZIP.
TEST(SpecialEdition, QuitIsADestinationLikeAnyOther) {
  const CopierRun r = RunCopier(
      SpecialEdition(CrLfLines({"GAME.ZIP", "C:\\EXTRA\\"}), "1\norder.txt\nQUIT\nA:\n"));
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(Count(r.run.err, "Out of space, enter new disk."), 1u);
  EXPECT_EQ(r.list, ListOf({kDashes, kDashes, Line("GAME.ZIP", "C:\\EXTRA\\", 2), kDashes}));
}

TEST(SpecialEdition, OneThousandEntriesAndNoMore) {
  // The leading marker takes one entry, so 999 names fill the table and the 1000th is refused.
  for (const int names : {999, 1000}) {
    std::string order;
    for (int i = 0; i < names; ++i) order += "X\r\nC:\\NONE\\\r\n";
    const CopierRun r = RunCopier(SpecialEdition(order, "1\norder.txt\nA:\n"));
    EXPECT_EQ(r.run.exit_code, names == 999 ? 0 : 1) << names;
    // On refusal files.lst is not made at all, not merely left empty.
    EXPECT_EQ(r.has_list, names == 999) << names;
    if (names == 1000) {
      EXPECT_NE(r.run.err.find("more than 1000 entries"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace copier_test
