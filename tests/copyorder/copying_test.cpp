// Copying in the standard edition: the floppy questions, the copy through the real
// interpreter and its check, files.lst, KOPALO.TXT, USE.TXT, QUIT and the mends that keep
// order lines and destinations from reaching other files or changing the copy command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "copier_board.hpp"

namespace copier_test {
namespace {

using testing_support::CrLfLines;

struct RunCase {
  const char* what;
  std::vector<std::string> order;
  std::string floppies;
  int exit_code;
  std::vector<std::string> list;  // after the heading
  bool closed;                    // the closing line written
  std::string log;
  Files floppy_a;
  std::size_t full_questions;     // "Out of space, enter new disk."
};

const Files kBoard = {
    {"N/12/GAME.ZIP", "game bytes"},
    {"N/3/README.TXT", "readme"},
    {"N/UP/NEWGAME.ZIP", "new game"},
    {"work/SECRET.TXT", "the operator's own"},
    {"N/SECRET.TXT", "outside directory 12"},
    {"N/12/files.lst", "a board file"},
    {"work/GAME.ZIP", "not the board's"},
    {"N/12/A\"B.ZIP", "quote"},
    {"N/12/A>B.ZIP", "sign"},
};

TEST(Copying, TheRoadOfAnOrder) {
  const RunCase cases[] = {
      {"one file at once", {"GAME.ZIP", "12"}, "A:\n", 0,
       {kDashes, Line("GAME.ZIP", "12", 1)}, true, "", {{"GAME.ZIP", "game bytes"}}, 0},
      {"A:\\ is used as A:", {"game.zip", "12"}, "A:\\\n", 0,
       {kDashes, Line("GAME.ZIP", "12", 1)}, true, "", {{"GAME.ZIP", "game bytes"}}, 0},
      {"two leading markers: the first floppy is disk 2", {"DISK", "GAME.ZIP", "12"},
       "A:\nA:\n", 0, {kDashes, kDashes, Line("GAME.ZIP", "12", 2)}, true, "",
       {{"GAME.ZIP", "game bytes"}}, 0},
      {"a copy that does not arrive: a new separator and the next disk",
       {"GAME.ZIP", "12", "README.TXT", "3"}, "B:\\NOPE\nA:\n", 0,
       {kDashes, kDashes, Line("GAME.ZIP", "12", 2), Line("README.TXT", "3", 2)}, true, "",
       {{"GAME.ZIP", "game bytes"}, {"README.TXT", "readme"}}, 1},
      {"quit in small letters is a destination", {"GAME.ZIP", "12"}, "quit\nA:\n", 0,
       {kDashes, kDashes, Line("GAME.ZIP", "12", 2)}, true, "", {{"GAME.ZIP", "game bytes"}}, 1},
      {"QUIT ends at once, with no closing line", {"GAME.ZIP", "12", "DISK", "README.TXT", "3"},
       "A:\nQUIT\n", 0, {kDashes, Line("GAME.ZIP", "12", 1)}, false, "",
       {{"GAME.ZIP", "game bytes"}}, 0},
      {"only markers: a floppy at each", {"DISK", "disk"}, "A:\nA:\nA:\n", 0,
       {kDashes, kDashes, kDashes}, true, "", {}, 0},
      {"a missing file is shown and logged", {"MISSING.ZIP", "12", "NEWGAME.ZIP", "96"}, "A:\n",
       0, {kDashes, Line("NEWGAME.ZIP", "96", 1)}, true, "N:\\12\\MISSING.ZIP not found!\r\n",
       {{"NEWGAME.ZIP", "new game"}}, 0},
      {"the end of the keyboard at a floppy question is Ctrl-Break",
       {"GAME.ZIP", "12", "DISK"}, "A:\n", 255, {kDashes, Line("GAME.ZIP", "12", 1)}, false, "",
       {{"GAME.ZIP", "game bytes"}}, 0},
      // The mends: order lines never reach outside the board's directories.
      {"a name with a directory is not looked up", {"..\\SECRET.TXT", "12"}, "A:\n", 0,
       {kDashes}, true, "N:\\12\\..\\SECRET.TXT not found!\r\n", {}, 0},
      {"a name with a drive is not looked up", {"N:GAME.ZIP", "12"}, "A:\n", 0, {kDashes}, true,
       "N:\\12\\N:GAME.ZIP not found!\r\n", {}, 0},
      {"a number without a path is not found, named alone",
       {"GAME.ZIP", "50", "SECRET.TXT", "0", "GAME.ZIP", "111"}, "A:\n", 0, {kDashes}, true,
       "GAME.ZIP not found!\r\nSECRET.TXT not found!\r\nGAME.ZIP not found!\r\n", {}, 0},
      {"a name the command line cannot carry is not found", {"A\"B.ZIP", "12", "A>B.ZIP", "12"},
       "A:\n", 0, {kDashes}, true,
       "N:\\12\\A\"B.ZIP not found!\r\nN:\\12\\A>B.ZIP not found!\r\n", {}, 0},
      {"a destination the command line cannot carry: the copy does not arrive",
       {"GAME.ZIP", "12"}, "A: > SECRET.TXT\nA:\n", 0,
       {kDashes, kDashes, Line("GAME.ZIP", "12", 2)}, true, "", {{"GAME.ZIP", "game bytes"}}, 1},
      {"an empty name is never looked up", {"", "12", "GAME.ZIP", "12"}, "A:\n", 0,
       {kDashes, Line("GAME.ZIP", "12", 1)}, true, "N:\\12\\ not found!\r\n",
       {{"GAME.ZIP", "game bytes"}}, 0},
      {"a number that does not fit a word is no directory, never the one it wraps to",
       {"GAME.ZIP", "65548", "GAME.ZIP", "-65524", "GAME.ZIP", "4294967308"}, "A:\n", 0,
       {kDashes}, true, "GAME.ZIP not found!\r\nGAME.ZIP not found!\r\nGAME.ZIP not found!\r\n",
       {}, 0},
      {"an empty destination copies nothing into the working directory",
       {"files.lst", "12"}, "\n\\\nA:\n", 0,
       {kDashes, kDashes, kDashes, Line("FILES.LST", "12", 3)}, true, "",
       {{"files.lst", "a board file"}}, 2},
  };
  for (const RunCase& c : cases) {
    CopierOptions options;
    options.files = kBoard;
    options.files["work/order.txt"] = CrLfLines(c.order);
    options.input = "1\norder.txt\n" + c.floppies;
    const CopierRun r = RunCopier(options);
    EXPECT_EQ(r.run.exit_code, c.exit_code) << c.what << "\n" << r.run.err << r.run.out;
    std::vector<std::string> list = c.list;
    if (c.closed) list.push_back(kDashes);
    EXPECT_EQ(r.list, ListOf(list)) << c.what;
    EXPECT_EQ(r.log, c.log) << c.what;
    EXPECT_EQ(r.has_log, !c.log.empty()) << c.what;
    EXPECT_EQ(r.floppy_a, c.floppy_a) << c.what;
    EXPECT_EQ(Count(r.run.err, "Out of space, enter new disk."), c.full_questions) << c.what;
    EXPECT_EQ(Count(r.run.err, "Please enter a new disk. \n"),
              Count(r.run.err, "Enter Drive&Path to copy to: ") - c.full_questions) << c.what;
  }
}

// A floppy reused from an earlier order holds an old GAME.ZIP that cannot be replaced: the
// interpreter refuses the copy, and the old file standing there is not taken for it.
TEST(Copying, AFailedCopyOverAnOldFileOfTheSameNameDoesNotArrive) {
  CopierOptions options;
  options.files = kBoard;
  options.files["A/GAME.ZIP"] = "an old order's game";
  options.read_only = {"A/GAME.ZIP"};
  options.files["work/order.txt"] = CrLfLines({"GAME.ZIP", "12"});
  options.input = "1\norder.txt\nA:\nB:\n";
  const CopierRun r = RunCopier(options);
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(Count(r.run.err, "Out of space, enter new disk."), 1u) << r.run.err;
  EXPECT_EQ(r.list, ListOf({kDashes, kDashes, Line("GAME.ZIP", "12", 2), kDashes}));
  EXPECT_EQ(r.floppy_a, (Files{{"GAME.ZIP", "an old order's game"}}));
  EXPECT_EQ(r.floppy_b, (Files{{"GAME.ZIP", "game bytes"}}));
}

// A parent that ignored SIGCHLD leaves the copier unable to learn its interpreter's exit code
// unless the copier takes the signal's default back: a failed copy over an old file of the
// same name must still not arrive.
TEST(Copying, AnIgnoredChildSignalDoesNotHideTheInterpretersExitCode) {
  CopierOptions options;
  options.files = kBoard;
  options.files["A/GAME.ZIP"] = "an old order's game";
  options.read_only = {"A/GAME.ZIP"};
  options.files["work/order.txt"] = CrLfLines({"GAME.ZIP", "12"});
  options.input = "1\norder.txt\nA:\nB:\n";
  options.child_end_ignored = true;
  const CopierRun r = RunCopier(options);
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(r.list, ListOf({kDashes, kDashes, Line("GAME.ZIP", "12", 2), kDashes}));
  EXPECT_EQ(r.floppy_a, (Files{{"GAME.ZIP", "an old order's game"}}));
  EXPECT_EQ(r.floppy_b, (Files{{"GAME.ZIP", "game bytes"}}));
}

TEST(Copying, ScreenTextAndUseTxt) {
  CopierOptions options;
  options.files = kBoard;
  options.files["work/order.txt"] = CrLfLines({"MISSING.ZIP", "12", "GAME.ZIP", "12"});
  options.input = "1\norder.txt\nA:\n";
  const CopierRun r = RunCopier(options);
  ASSERT_EQ(r.run.exit_code, 0) << r.run.err;
  const std::string& err = r.run.err;
  const std::string road[] = {
      "Please enter a new disk. \n\nEnter Drive&Path to copy to: \n",  // typed: not echoed
      "Tarn Lofter  Vr 1.0  by Arlo Kesterman\n",  // the title again for the floppy
      "N:\\12\\MISSING.ZIP not found!!!\n",
      "GAME.ZIP located.\n\nNow attempting to copy to disk.\n",
      "Copied to disk!\n\n",
      "Kopa-Lo  by  Arlo  Kesterman finished..\n",
  };
  std::size_t at = 0;
  for (const std::string& step : road) {
    const std::size_t found = err.find(step, at);
    ASSERT_NE(found, std::string::npos) << "missing in order: " << step << "\n" << err;
    at = found + step.size();
  }
  // The interpreter's own words of the last copy.
  EXPECT_NE(r.use.find("1 file(s) copied"), std::string::npos) << r.use;
}

TEST(Copying, KopaloGrowsAtItsEnd) {
  CopierOptions options;
  options.files = kBoard;
  options.files["work/KOPALO.TXT"] = "P:\\5\\OLD.GIF not found!\r\n\x1a";
  options.files["work/order.txt"] = CrLfLines({"MISSING.ZIP", "12"});
  options.input = "1\norder.txt\nA:\n";
  const CopierRun r = RunCopier(options);
  EXPECT_EQ(r.log, "P:\\5\\OLD.GIF not found!\r\nN:\\12\\MISSING.ZIP not found!\r\n");
}

TEST(Copying, ASourceDriveThatIsNotThereIsToldOnce) {
  CopierOptions options;
  options.files = kBoard;
  options.files["work/DIRLIST"] = testing_support::CrLfLines(
      {"", "", "", "", "", " 07" + std::string(24, ' ') + "Q" + std::string(11, ' ') + " 12" +
                               std::string(24, ' ') + "N"});
  options.files["work/order.txt"] = CrLfLines({"A.ZIP", "7", "B.ZIP", "7", "GAME.ZIP", "12"});
  options.input = "1\norder.txt\nA:\n";
  const CopierRun r = RunCopier(options);
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  // Once with the file that is missing for it, and again on the closing screen.
  const std::string note = "Drive Q: is not mapped: set DOS_DRIVE_Q to its directory.";
  const std::size_t closing = r.run.err.find("Kopa-Lo  by  Arlo  Kesterman finished..");
  ASSERT_NE(closing, std::string::npos) << r.run.err;
  EXPECT_EQ(Count(r.run.err.substr(0, closing), note), 1u) << r.run.err;
  EXPECT_EQ(Count(r.run.err.substr(closing), note), 1u) << r.run.err;
  EXPECT_EQ(r.log, CrLfLines({"Q:\\7\\A.ZIP not found!", "Q:\\7\\B.ZIP not found!"}));
  EXPECT_EQ(r.floppy_a.at("GAME.ZIP"), "game bytes");
}

// A drive in an order name that is never looked up (its directory number has no path) is not
// why the file is missing: nothing is said of it.
TEST(Copying, ADriveInANameThatIsNotLookedUpIsNotTold) {
  CopierOptions options;
  options.files = kBoard;
  options.files["work/order.txt"] = CrLfLines({"Q:zz", "50", "GAME.ZIP", "12"});
  options.input = "1\norder.txt\nA:\n";
  const CopierRun r = RunCopier(options);
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(r.log, "Q:zz not found!\r\n");
  EXPECT_EQ(r.run.err.find("Drive Q:"), std::string::npos) << r.run.err;
}

// checkorder's found list names a file once for each directory that has it: each copy of one
// name goes onto a floppy of its own, since the second would replace the first and both would
// be listed. A file a reused floppy holds from an earlier order is replaced as ever.
TEST(Copying, OneNameOnceOnAFloppy) {
  const Files board = {
      {"N/12/GAME.ZIP", "game of 12"},
      {"N/5/GAME.ZIP", "game of 5"},
      {"N/7/game.zip", "game of 7"},
  };
  const struct {
    const char* what;
    std::vector<std::string> order;
    Files old_on_a;
    Files floppy_a, floppy_b;
    std::vector<std::string> list;  // after the heading, the closing line included
    std::size_t full_questions;
  } cases[] = {
      {"the same name from two directories", {"GAME.ZIP", "12", "GAME.ZIP", "5"}, {},
       {{"GAME.ZIP", "game of 12"}}, {{"GAME.ZIP", "game of 5"}},
       {kDashes, Line("GAME.ZIP", "12", 1), kDashes, Line("GAME.ZIP", "5", 2), kDashes}, 1},
      {"names that differ in letter case alone", {"GAME.ZIP", "12", "game.zip", "7"}, {},
       {{"GAME.ZIP", "game of 12"}}, {{"game.zip", "game of 7"}},
       {kDashes, Line("GAME.ZIP", "12", 1), kDashes, Line("GAME.ZIP", "7", 2), kDashes}, 1},
      {"a disk marker between them: no floppy more", {"GAME.ZIP", "12", "DISK", "GAME.ZIP", "5"},
       {}, {{"GAME.ZIP", "game of 12"}}, {{"GAME.ZIP", "game of 5"}},
       {kDashes, Line("GAME.ZIP", "12", 1), kDashes, Line("GAME.ZIP", "5", 2), kDashes}, 0},
      {"a file from an earlier order is replaced", {"GAME.ZIP", "12"},
       {{"GAME.ZIP", "an old order's"}}, {{"GAME.ZIP", "game of 12"}}, {},
       {kDashes, Line("GAME.ZIP", "12", 1), kDashes}, 0},
  };
  for (const auto& c : cases) {
    CopierOptions options;
    options.files = board;
    for (const auto& [name, bytes] : c.old_on_a) options.files["A/" + name] = bytes;
    options.files["work/order.txt"] = CrLfLines(c.order);
    options.input = "1\norder.txt\nA:\nB:\n";
    const CopierRun r = RunCopier(options);
    EXPECT_EQ(r.run.exit_code, 0) << c.what << "\n" << r.run.err;
    EXPECT_EQ(r.floppy_a, c.floppy_a) << c.what;
    EXPECT_EQ(r.floppy_b, c.floppy_b) << c.what;
    EXPECT_EQ(r.list, ListOf(c.list)) << c.what;
    EXPECT_EQ(Count(r.run.err, "Out of space, enter new disk."), c.full_questions) << c.what;
  }

  // USE.TXT says why the second one did not go onto the first floppy.
  CopierOptions options;
  options.files = board;
  options.files["work/order.txt"] = CrLfLines({"GAME.ZIP", "12", "GAME.ZIP", "5"});
  options.input = "1\norder.txt\nA:\nQUIT\n";
  const CopierRun r = RunCopier(options);
  EXPECT_EQ(r.floppy_a, (Files{{"GAME.ZIP", "game of 12"}}));
  EXPECT_NE(r.use.find("GAME.ZIP is on this disk already"), std::string::npos) << r.use;
}

// However the working directory is spelled as a destination, nothing is copied there: an
// ordered COMMAND.COM would replace the interpreter, an ordered FILES.LST the customer's list.
TEST(Copying, TheWorkingDirectoryIsNoDestination) {
  CopierOptions options;
  options.files = kBoard;
  options.files["N/12/COMMAND.COM"] = "a board file";
  options.files["N/12/FILES.LST"] = "another board file";
  options.files["work/order.txt"] = CrLfLines({"COMMAND.COM", "12", "FILES.LST", "12"});
  options.drives = {{'D', "work"}};
  options.input = "1\norder.txt\n.\n./\n../work\n..\\work\\.\n" + kBoardPlace +
                  "/work\nD:\nA:\n";
  const CopierRun r = RunCopier(options);
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(Count(r.run.err, "Out of space, enter new disk."), 6u) << r.run.err;
  EXPECT_EQ(r.floppy_a,
            (Files{{"COMMAND.COM", "a board file"}, {"FILES.LST", "another board file"}}));
  EXPECT_EQ(r.list, ListOf({kDashes, kDashes, kDashes, kDashes, kDashes, kDashes, kDashes,
                            Line("COMMAND.COM", "12", 7), Line("FILES.LST", "12", 7), kDashes}));

  options.input = "1\norder.txt\n.\nQUIT\n";
  const CopierRun quit = RunCopier(options);
  EXPECT_NE(quit.use.find("working directory"), std::string::npos) << quit.use;
  EXPECT_TRUE(quit.floppy_a.empty());
}

TEST(Copying, DestinationsAsHostDirectoriesWithBlanks) {
  CopierOptions options;
  options.files = kBoard;
  options.files["my floppy/.keep"] = "";
  options.files["work/order.txt"] = CrLfLines({"GAME.ZIP", "12"});
  options.input = "1\norder.txt\n../my floppy/\n";
  options.inspect = "my floppy";
  const CopierRun r = RunCopier(options);
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(r.inspected.at("GAME.ZIP"), "game bytes");
  EXPECT_EQ(r.list, ListOf({kDashes, Line("GAME.ZIP", "12", 1), kDashes}));
}

TEST(Copying, AnInterpreterThatCannotStartIsExplainedInUseTxt) {
  CopierOptions options;
  options.files = kBoard;
  options.files["work/order.txt"] = CrLfLines({"GAME.ZIP", "12"});
  options.input = "1\norder.txt\nA:\nQUIT\n";
  options.remove_interpreter = true;
  const CopierRun r = RunCopier(options);
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_NE(r.use.find("Command.com"), std::string::npos) << r.use;
  EXPECT_EQ(Count(r.run.err, "Out of space, enter new disk."), 1u);
  EXPECT_TRUE(r.floppy_a.empty());
}

TEST(Copying, AnUnsafeDestinationIsExplainedInUseTxt) {
  CopierOptions options;
  options.files = kBoard;
  options.files["work/order.txt"] = CrLfLines({"GAME.ZIP", "12"});
  options.input = "1\norder.txt\nA:|rm\nQUIT\n";
  const CopierRun r = RunCopier(options);
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_NE(r.use.find("destination"), std::string::npos) << r.use;
  EXPECT_TRUE(r.floppy_a.empty());
  EXPECT_EQ(r.list, ListOf({kDashes}));
}

}  // namespace
}  // namespace copier_test
