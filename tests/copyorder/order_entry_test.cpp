// Order entry in the standard edition: the order file's name, number and marker lines, the
// keyboard dialogue, the table's bound and the invalid number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copier_board.hpp"

namespace copier_test {
namespace {

using testing_support::CrLfLines;

// Runs the copier on a small board of files with scripted standard input and checks the exit code,
// files.lst, the log, the echo and what reached floppy A. The first answer picks where the order
// comes from: 1 reads it from a file, 2 from the keyboard dialogue. The floppy answers come last,
// one for each disk marker with the leading one counted, so a script must hold enough of them.
// Numbers lead to the board's directories: 12 to N/12, 96 to N/UP, while 0 and 50 have no path.
const Files kBoard = {
    {"N/12/GAME.ZIP", "game"},
    {"N/3/README.TXT", "readme"},
    {"N/12/ABCDEFGHIJKLMNO", "fifteen"},
    {"N/1/X.ZIP", "x"},
    {"N/UP/UP.ZIP", "up"},
};

// Takes the board by value, so kBoard stays unchanged for the next case. The order goes under
// work, where the typed name order.txt finds it.
Files With(Files files, const std::string& order) {
  files["work/order.txt"] = order;
  return files;
}

struct FileCase {
  const char* what;
  std::string order;
  std::string floppies;  // the answers to the floppy questions
  // Expected lines of files.lst: dashes for each marker, a Line for each file copied, and closing
  // dashes. Two lines of dashes therefore mean that nothing was copied.
  std::vector<std::string> list;
  std::string log;       // KOPALO.TXT
};

TEST(OrderFile, NameNumberAndMarkerLines) {
  // The last argument of Line is the disk, which is the number of markers before the entry: a DISK
  // on the first line follows the leading marker, so GAME.ZIP is on disk 2. A number is read past
  // leading blanks and ends at the next blank or tab, so " 12 old" gives 12. Names are not
  // trimmed: "GAME.ZIP " is looked up with its blank, which is why the log shows two blanks before
  // "not found!".
  const FileCase cases[] = {
      {"empty order: the leading marker alone", "", "A:\n", {kDashes, kDashes}, ""},
      {"first line DISK: the first floppy is disk 2", CrLfLines({"DISK", "GAME.ZIP", "12"}),
       "A:\nA:\n", {kDashes, kDashes, Line("GAME.ZIP", "12", 2), kDashes}, ""},
      {"disk in small letters, then the next name line",
       CrLfLines({"game.zip", "12", "disk", "README.TXT", "3"}), "A:\nB:\n",
       {kDashes, Line("GAME.ZIP", "12", 1), kDashes, Line("README.TXT", "3", 2), kDashes}, ""},
      {"a name of 20 characters keeps 15", CrLfLines({"ABCDEFGHIJKLMNOPQRST", "12"}), "A:\n",
       {kDashes, Line("ABCDEFGHIJKLMNO", "12", 1), kDashes}, ""},
      {"blank lines before the number, words after it",
       CrLfLines({"GAME.ZIP", "", "   ", " 12 old", "README.TXT", "3\tthree"}), "A:\n",
       {kDashes, Line("GAME.ZIP", "12", 1), Line("README.TXT", "3", 1), kDashes}, ""},
      {"lines ended by LF alone", "GAME.ZIP\n12\nREADME.TXT\n3", "A:\n",
       {kDashes, Line("GAME.ZIP", "12", 1), Line("README.TXT", "3", 1), kDashes}, ""},
      {"a trailing blank is kept", CrLfLines({"GAME.ZIP ", "12"}), "A:\n", {kDashes, kDashes},
       CrLfLines({"N:\\12\\GAME.ZIP  not found!"})},
      {"a missing last number is 0, which has no path", "GAME.ZIP", "A:\n", {kDashes, kDashes},
       CrLfLines({"GAME.ZIP not found!"})},
  };
  for (const FileCase& c : cases) {
    CopierOptions options;
    options.files = With(kBoard, c.order);
    // The floppy answers must follow the file name, since the copier reads them from the same
    // input once the order is in.
    options.input = "1\norder.txt\n" + c.floppies;
    const CopierRun r = RunCopier(options);
    EXPECT_EQ(r.run.exit_code, 0) << c.what << "\n" << r.run.err << r.run.out;
    EXPECT_EQ(r.list, ListOf(c.list)) << c.what;
    EXPECT_EQ(r.log, c.log) << c.what;
  }
}

TEST(OrderFile, EachEntryIsEchoedOnThreeLines) {
  CopierOptions options;
  // Three kinds of entry in one order: a number with a path, a marker, and a number without a
  // path.
  options.files = With(kBoard, CrLfLines({"GAME.ZIP", "12", "DISK", "X", "50"}));
  options.input = "1\norder.txt\nA:\nA:\n";
  const CopierRun r = RunCopier(options);
  EXPECT_NE(r.run.err.find("Path->: N:\\12\\\nDirectory: 12\nFile Name: GAME.ZIP\n"),
            std::string::npos) << r.run.err;
  EXPECT_NE(r.run.err.find("Path->: \nDirectory: 50\nFile Name: X\n"), std::string::npos)
      << "a number the list does not name shows no path";
  // Two names give two echoes; the leading marker and the DISK line would make it four if markers
  // were echoed.
  EXPECT_EQ(Count(r.run.err, "Path->: "), 2u) << "no echo for a marker";
}

TEST(OrderFile, TheQuestionComesBackUntilAFileIsNamed) {
  CopierOptions options;
  options.files = With(kBoard, CrLfLines({"GAME.ZIP", "12"}));
  // The file is there to make work/sub exist, so that the answer "sub" names a directory and not a
  // missing file.
  options.files["work/sub/.keep"] = "";
  options.input = "1\nmissing.txt\nsub\norder.txt\nA:\n";
  const CopierRun r = RunCopier(options);
  EXPECT_EQ(r.run.exit_code, 0);
  // Asked for missing.txt, for sub and for order.txt. The small n matters: the echo of the entry
  // prints "File Name: ", which must not be counted.
  EXPECT_EQ(Count(r.run.err, "File name: "), 3u) << r.run.err;
  EXPECT_EQ(r.floppy_a.at("GAME.ZIP"), "game");
}

TEST(OrderFile, AnOrderOnStandardInputLeavesTheAnswersAfterIt) {
  CopierOptions options;
  options.files = kBoard;
  // The empty second answer makes standard input the order's source. Ctrl-Z (0x1A) ends the order,
  // and the CR LF after it must be passed over too, or it would be taken as the answer to the
  // floppy question in place of A:.
  options.input = "1\n\nGAME.ZIP\r\n12\r\n\x1a\r\nA:\n";
  const CopierRun r = RunCopier(options);
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(r.list, ListOf({kDashes, Line("GAME.ZIP", "12", 1), kDashes}));
  EXPECT_EQ(r.floppy_a.at("GAME.ZIP"), "game");
}

// Every answer ends in CR LF, as from a script written on DOS: the LF after the empty file
// name is that answer's, not the order's first line.
TEST(OrderFile, AnOrderOnStandardInputAfterAnAnswerEndedByCrLf) {
  CopierOptions options;
  options.files = kBoard;
  // If the LF left over from the empty answer counted as a line, it would be the first name and
  // GAME.ZIP would fall where a number is expected.
  options.input = "1\r\n\r\nGAME.ZIP\r\n12\r\n\x1a\r\nA:\r\n";
  const CopierRun r = RunCopier(options);
  EXPECT_EQ(r.run.exit_code, 0) << r.run.out << r.run.err;
  EXPECT_EQ(r.list, ListOf({kDashes, Line("GAME.ZIP", "12", 1), kDashes}));
  EXPECT_EQ(r.floppy_a.at("GAME.ZIP"), "game");
}

// The bad number stands in the second entry, after a good one. That GAME.ZIP is still not copied
// and the old files.lst survives shows that the whole order is read before either is touched.
TEST(OrderFile, ANumberThatIsNoNumberStopsBeforeAnythingIsCopied) {
  for (const std::string bad : {"12a", "abc", "1.5"}) {
    CopierOptions options;
    options.files = With(kBoard, CrLfLines({"GAME.ZIP", "12", "README.TXT", bad}));
    options.files["work/files.lst"] = "an old list\r\n";
    options.input = "1\norder.txt\nA:\n";
    const CopierRun r = RunCopier(options);
    EXPECT_EQ(r.run.exit_code, 106) << bad;
    // The 21 characters are the fixed part of the message; what follows "at " is left uncompared.
    EXPECT_EQ(r.run.out.substr(0, 21), "Runtime error 106 at ") << bad;
    EXPECT_EQ(r.list, "an old list\r\n") << bad;
    EXPECT_TRUE(r.floppy_a.empty()) << bad;
  }
}

TEST(Keyboard, NamesDirectoriesMarkersAndDone) {
  const struct {
    const char* what;
    std::string typed;
    std::vector<std::string> list;
    // How often "Directory #: " must be asked. The first case needs five: 0, 97, -3 and 12 for
    // GAME.ZIP, then "3 files" for README.TXT, which is taken as 3. A blank line is passed over
    // without a new question, and a marker asks none.
    std::size_t directory_questions;
  } cases[] = {
      {"0, 97 and -3 are asked again; 5 files gives 5",
       "GAME.ZIP\n0\n97\n-3\n12\nREADME.TXT\n3 files\nDONE\nA:\n",
       {kDashes, Line("GAME.ZIP", "12", 1), Line("README.TXT", "3", 1), kDashes}, 5},
      {"1 and 96 are taken", "X.ZIP\n1\nUP.ZIP\n96\nDONE\nA:\n",
       {kDashes, Line("X.ZIP", "1", 1), Line("UP.ZIP", "96", 1), kDashes}, 2},
      {"a blank line before the number is passed over", "X.ZIP\n\n  1\nDONE\nA:\n",
       {kDashes, Line("X.ZIP", "1", 1), kDashes}, 1},
      {"done in small letters neither adds nor ends", "done\nDone\nX.ZIP\n1\nDONE\nA:\n",
       {kDashes, Line("X.ZIP", "1", 1), kDashes}, 1},
      {"disk twice gives two markers", "disk\nDISK\nDONE\nA:\nA:\nA:\n",
       {kDashes, kDashes, kDashes, kDashes}, 0},
      {"a typed name keeps 15 characters", "ABCDEFGHIJKLMNOPQ\n12\nDONE\nA:\n",
       {kDashes, Line("ABCDEFGHIJKLMNO", "12", 1), kDashes}, 1},
  };
  for (const auto& c : cases) {
    CopierOptions options;
    options.files = kBoard;
    options.input = "2\n" + c.typed;
    const CopierRun r = RunCopier(options);
    EXPECT_EQ(r.run.exit_code, 0) << c.what << "\n" << r.run.err;
    EXPECT_EQ(r.list, ListOf(c.list)) << c.what;
    EXPECT_EQ(Count(r.run.err, "Directory #: "), c.directory_questions) << c.what;
  }
}

TEST(Keyboard, HeadingAndEcho) {
  CopierOptions options;
  options.files = kBoard;
  // The empty first answer leads to the keyboard dialogue, as 2 does.
  options.input = "\nGAME.ZIP\n12\nDONE\nA:\n";
  CopierRun r = RunCopier(options);
  EXPECT_NE(r.run.err.find("Enter \"DONE\" when finished entering files\n\nFile Name: "),
            std::string::npos) << r.run.err;
  // The keyboard echo starts with "Drive/Path: ", where an order file's echo has "Path->: ".
  EXPECT_NE(r.run.err.find("Drive/Path: N:\\12\\\nDirectory: 12\nFile Name: GAME.ZIP\n"),
            std::string::npos) << r.run.err;
}

// At "Directory #: " a typo, or a number that does not fit, is asked again like 0 or 97: the
// order typed so far is not lost, and no number wraps round to another directory (65548,
// -65524 and 4294967308 would each be 12, where GAME.ZIP is).
TEST(Keyboard, ANumberThatIsNoneOrDoesNotFitIsAskedAgain) {
  // The large values are 65536 + 12, 12 - 65536 and 4294967296 + 12, so cutting them to 16 or 32
  // bits would leave a valid 12.
  for (const std::string typed : {"abc", "12a", "65548", "-65524", "4294967308", "97", "0"}) {
    CopierOptions options;
    options.files = kBoard;
    options.input = "2\nREADME.TXT\n3\nGAME.ZIP\n" + typed + "\n3\nDONE\nA:\n";
    const CopierRun r = RunCopier(options);
    EXPECT_EQ(r.run.exit_code, 0) << typed << "\n" << r.run.err << r.run.out;
    // One question for README.TXT and two for GAME.ZIP: the refused answer and the 3 after it.
    EXPECT_EQ(Count(r.run.err, "Directory #: "), 3u) << typed << "\n" << r.run.err;
    EXPECT_EQ(r.list, ListOf({kDashes, Line("README.TXT", "3", 1), kDashes})) << typed;
    // N/3 holds no GAME.ZIP, so this line proves that the second answer, 3, was the one used.
    EXPECT_EQ(r.log, "N:\\3\\GAME.ZIP not found!\r\n") << typed;
    EXPECT_TRUE(r.floppy_a.count("GAME.ZIP") == 0) << typed;
  }
}

TEST(Keyboard, TheEndOfInputIsCtrlBreak) {
  // The input ends at four different questions: the file name, the directory number, the order
  // file's name and the floppy.
  for (const std::string typed : {"2\n", "2\nGAME.ZIP\n", "1\n", "2\nGAME.ZIP\n12\nDONE\n"}) {
    CopierOptions options;
    options.files = kBoard;
    options.input = typed;
    const CopierRun r = RunCopier(options);
    EXPECT_EQ(r.run.exit_code, 255) << typed;
    // "^C", then the line that names the copier's source line that was reading.
    const std::size_t end = r.run.err.rfind("^C\ncopyorder: read the keyboard: the keyboard input ended [");
    ASSERT_NE(end, std::string::npos) << typed << r.run.err;
    // The search starts after "^C" and its newline, so the next newline must be the last
    // character: the message is one line and nothing follows it.
    EXPECT_EQ(r.run.err.find('\n', end + 3), r.run.err.size() - 1) << typed << r.run.err;
  }
}

// 3000 entries with the leading marker: 2999 name lines fit, one more is refused.
TEST(OrderTableBound, ThreeThousandEntriesAndNoMore) {
  for (const int names : {2999, 3000}) {
    std::string order;
    for (int i = 0; i < names; ++i) order += "X\r\n50\r\n";  // no path: each is not found
    CopierOptions options;
    options.files = With(kBoard, order);
    options.input = "1\norder.txt\nA:\n";
    const CopierRun r = RunCopier(options);
    if (names == 2999) {
      EXPECT_EQ(r.run.exit_code, 0);
      EXPECT_EQ(r.list, ListOf({kDashes, kDashes}));
      // Each of the 2999 names must have its own log line, so none was dropped near the bound.
      EXPECT_EQ(Count(r.log, "X not found!\r\n"), 2999u);
    } else {
      EXPECT_EQ(r.run.exit_code, 1);
      EXPECT_NE(r.run.err.find("The order can not have more than 3000 entries"),
                std::string::npos) << r.run.err.substr(r.run.err.size() - 300);
      EXPECT_FALSE(r.has_list) << "refused before files.lst is made";
      EXPECT_FALSE(r.has_log);
    }
  }
}

TEST(OrderTableBound, TheKeyboardIsRefusedAtTheSameBound) {
  for (const int markers : {2999, 3000}) {
    std::string typed = "2\n";
    // Markers fill the table as names do: 2999 typed ones and the leading one make 3000 entries.
    for (int i = 0; i < markers; ++i) typed += "DISK\n";
    typed += "DONE\n";
    // Runs to i == markers because the leading marker asks for a floppy as well.
    for (int i = 0; i <= markers; ++i) typed += "A:\n";
    CopierOptions options;
    options.files = kBoard;
    options.input = typed;
    const CopierRun r = RunCopier(options);
    EXPECT_EQ(r.run.exit_code, markers == 2999 ? 0 : 1) << markers;
    EXPECT_EQ(r.has_list, markers == 2999) << markers;
    if (markers == 2999) {
      // 3000 markers and the closing line of dashes.
      EXPECT_EQ(Count(r.list, kDashes), 3001u);
    }
  }
}

}  // namespace
}  // namespace copier_test
