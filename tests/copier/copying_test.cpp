// Whole copier runs over one desk, each for one behaviour of the copy loop: a failed copy over
// an old file of the same name, the messages of a run in their order, drives that are not
// there, one name once on a floppy, and destinations that are refused or need quoting.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "case_name.hpp"
#include "copier_desk.hpp"

namespace copier_test {
namespace {

namespace fs = std::filesystem;
const std::string kCopied = "        1 file(s) copied\r\n";

std::string Game(int disk) {
  return "GAME.ZIP             [Dir 12]  is on disk #" + std::to_string(disk);
}

// A floppy reused from an earlier order holds an old GAME.ZIP that cannot be replaced: the
// interpreter refuses the copy, and the old file standing there is not taken for it. A parent
// that ignored SIGCHLD would leave the copier unable to learn its interpreter's exit code
// unless the copier takes the signal's default back.
TEST(Copying, AFailedCopyOverAnOldFileOfTheSameNameDoesNotArrive) {
  for (const bool child_end_ignored : {false, true}) {
    Desk desk;
    ::chmod(desk.dir().Write("floppyA/GAME.ZIP", "an old order's game").c_str(), 0444);
    desk.Write("order.txt", Order({"GAME.ZIP", "12"}));
    testing_support::RunSpec spec = desk.PlainRun("1\norder.txt\nA:\nB:\n");
    if (child_end_ignored) {
      spec.args = {testing_support::BinPath(spec.program)};
      spec.program = CHILD_END_IGNORED;
    }
    const Outcome r = desk.Run(spec);
    EXPECT_EQ(r.run.exit_code, 0) << child_end_ignored << r.run.err;
    EXPECT_EQ(Count(r.run.err, "Out of space, enter new disk."), 1u) << r.run.err;
    EXPECT_EQ(r.list, ListFile({kRule, kRule, Game(2), kRule})) << child_end_ignored;
    EXPECT_EQ(r.floppy_a, (Files{{"GAME.ZIP", "an old order's game"}})) << child_end_ignored;
    EXPECT_EQ(r.floppy_b, (Files{{"GAME.ZIP", Desk::Content("GAME.ZIP")}})) << child_end_ignored;
  }
}

// Without a terminal the messages go to standard error, one line each, in the run's order.
TEST(Copying, TheMessagesOfARunInTheirOrder) {
  Desk desk;
  desk.Write("order.txt", Order({"NOSUCH.ZIP", "12", "GAME.ZIP", "12"}));
  const Outcome r = desk.Run("1\norder.txt\nA:\n");
  ASSERT_EQ(r.run.exit_code, 0) << r.run.err;
  const std::string& err = r.run.err;
  const std::string road[] = {
      "Please enter a new disk. \n\nEnter Drive&Path to copy to: \n",  // typed: not echoed
      "Tarn Lofter  Vr 1.0  by Arlo Kesterman\n",  // the title again for the floppy
      "N:\\12\\NOSUCH.ZIP not found!!!\n",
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
  EXPECT_EQ(r.use, kCopied);  // the interpreter's own words of the last copy
}

TEST(Copying, ASourceDriveThatIsNotThereIsToldOnce) {
  Desk desk;
  desk.Write("DIRLIST",
             testing_support::CrLfLines({"", "", "", "", "",
                                         " 07" + std::string(24, ' ') + "Q" + std::string(11, ' ') +
                                             " 12" + std::string(24, ' ') + "N"}));
  desk.Write("order.txt", Order({"A.ZIP", "7", "B.ZIP", "7", "GAME.ZIP", "12"}));
  const Outcome r = desk.Run("1\norder.txt\nA:\n");
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  // Once with the file that is missing for it, and again on the closing screen.
  const std::string note = "Drive Q: is not mapped: set DOS_DRIVE_Q to its directory.";
  const std::size_t closing = r.run.err.find("Kopa-Lo  by  Arlo  Kesterman finished..");
  ASSERT_NE(closing, std::string::npos) << r.run.err;
  EXPECT_EQ(Count(r.run.err.substr(0, closing), note), 1u) << r.run.err;
  EXPECT_EQ(Count(r.run.err.substr(closing), note), 1u) << r.run.err;
  EXPECT_EQ(r.log, Order({"Q:\\7\\A.ZIP not found!", "Q:\\7\\B.ZIP not found!"}));
  EXPECT_EQ(r.floppy_a.at("GAME.ZIP"), Desk::Content("GAME.ZIP"));
}

// A drive in an order name that is never looked up (its directory number has no path) is not
// why the file is missing: nothing is said of it.
TEST(Copying, ADriveInANameThatIsNotLookedUpIsNotTold) {
  Desk desk;
  desk.Write("order.txt", Order({"Q:zz", "50", "GAME.ZIP", "12"}));
  const Outcome r = desk.Run("1\norder.txt\nA:\n");
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(r.log, "Q:zz not found!\r\n");
  EXPECT_EQ(r.run.err.find("Drive Q:"), std::string::npos) << r.run.err;
}

// checkorder's found list names a file once for each directory that has it: each copy of one
// name goes onto a floppy of its own, since the second would replace the first and both would
// be listed. A file a reused floppy holds from an earlier order is replaced as ever.
TEST(Copying, OneNameOnceOnAFloppy) {
  const Files board = {
      {"board/N/12/GAME.ZIP", "game of 12"},
      {"board/N/7/GAME.ZIP", "game of 7"},
      {"board/N/3/game.zip", "game of 3"},
  };
  const struct {
    const char* what;
    std::vector<std::string> order;
    Files old_on_a;
    Files floppy_a, floppy_b;
    std::vector<std::string> list;  // after the heading, the closing line included
    std::size_t full_questions;
  } cases[] = {
      {"the same name from two directories",
       {"GAME.ZIP", "12", "GAME.ZIP", "7"},
       {},
       {{"GAME.ZIP", "game of 12"}},
       {{"GAME.ZIP", "game of 7"}},
       {kRule, Line("GAME.ZIP", "12", 1), kRule, Line("GAME.ZIP", "7", 2), kRule},
       1},
      {"names that differ in letter case alone",
       {"GAME.ZIP", "12", "game.zip", "3"},
       {},
       {{"GAME.ZIP", "game of 12"}},
       {{"game.zip", "game of 3"}},
       {kRule, Line("GAME.ZIP", "12", 1), kRule, Line("GAME.ZIP", "3", 2), kRule},
       1},
      {"a trailing dot on the first: the name it lands under",
       {"GAME.ZIP.", "12", "GAME.ZIP", "7"},
       {},
       {{"GAME.ZIP", "game of 12"}},
       {{"GAME.ZIP", "game of 7"}},
       {kRule, Line("GAME.ZIP.", "12", 1), kRule, Line("GAME.ZIP", "7", 2), kRule},
       1},
      {"a trailing dot on the second",
       {"GAME.ZIP", "12", "GAME.ZIP.", "7"},
       {},
       {{"GAME.ZIP", "game of 12"}},
       {{"GAME.ZIP", "game of 7"}},
       {kRule, Line("GAME.ZIP", "12", 1), kRule, Line("GAME.ZIP.", "7", 2), kRule},
       1},
      {"a disk marker between them: no floppy more",
       {"GAME.ZIP", "12", "DISK", "GAME.ZIP", "7"},
       {},
       {{"GAME.ZIP", "game of 12"}},
       {{"GAME.ZIP", "game of 7"}},
       {kRule, Line("GAME.ZIP", "12", 1), kRule, Line("GAME.ZIP", "7", 2), kRule},
       0},
      {"a file from an earlier order is replaced",
       {"GAME.ZIP", "12"},
       {{"GAME.ZIP", "an old order's"}},
       {{"GAME.ZIP", "game of 12"}},
       {},
       {kRule, Line("GAME.ZIP", "12", 1), kRule},
       0},
  };
  for (const auto& c : cases) {
    Desk desk;
    for (const auto& [name, bytes] : board) desk.Write(name, bytes);
    for (const auto& [name, bytes] : c.old_on_a) desk.Write("floppyA/" + name, bytes);
    desk.Write("order.txt", Order(c.order));
    const Outcome r = desk.Run("1\norder.txt\nA:\nB:\n");
    EXPECT_EQ(r.run.exit_code, 0) << c.what << "\n" << r.run.err;
    EXPECT_EQ(r.floppy_a, c.floppy_a) << c.what;
    EXPECT_EQ(r.floppy_b, c.floppy_b) << c.what;
    EXPECT_EQ(r.list, ListFile(c.list)) << c.what;
    EXPECT_EQ(Count(r.run.err, "Out of space, enter new disk."), c.full_questions) << c.what;
  }

  // USE.TXT says why the second one did not go onto the first floppy.
  Desk desk;
  for (const auto& [name, bytes] : board) desk.Write(name, bytes);
  desk.Write("order.txt", Order({"GAME.ZIP", "12", "GAME.ZIP", "7"}));
  const Outcome r = desk.Run("1\norder.txt\nA:\nQUIT\n");
  EXPECT_EQ(r.floppy_a, (Files{{"GAME.ZIP", "game of 12"}}));
  ASSERT_TRUE(r.use.has_value());
  EXPECT_NE(r.use->find("GAME.ZIP is on this disk already"), std::string::npos) << *r.use;
}

// However the working directory is spelled as a destination, nothing is copied there: an
// ordered COMMAND.COM would replace the interpreter, an ordered FILES.LST the customer's list.
TEST(Copying, TheWorkingDirectoryIsNoDestination) {
  Desk desk;
  desk.Write("board/N/12/COMMAND.COM", "a board file");
  desk.Write("board/N/12/FILES.LST", "another board file");
  desk.Write("order.txt", Order({"COMMAND.COM", "12", "FILES.LST", "12"}));
  const std::string here = desk.path().filename().string();
  testing_support::RunSpec spec =
      desk.PlainRun("1\norder.txt\n.\n./\n../" + here + "\n..\\" + here + "\\.\n" +
                    desk.path().string() + "\nW:\nA:\n");
  spec.env["DOS_DRIVE_W"] = desk.path().string();
  const Outcome r = desk.Run(spec);
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(Count(r.run.err, "Out of space, enter new disk."), 6u) << r.run.err;
  EXPECT_EQ(r.floppy_a,
            (Files{{"COMMAND.COM", "a board file"}, {"FILES.LST", "another board file"}}));
  EXPECT_EQ(r.list, ListFile({kRule, kRule, kRule, kRule, kRule, kRule, kRule,
                              Line("COMMAND.COM", "12", 7), Line("FILES.LST", "12", 7), kRule}));

  Desk quitting;
  quitting.Write("board/N/12/COMMAND.COM", "a board file");
  quitting.Write("board/N/12/FILES.LST", "another board file");
  quitting.Write("order.txt", Order({"COMMAND.COM", "12", "FILES.LST", "12"}));
  const Outcome quit = quitting.Run("1\norder.txt\n.\nQUIT\n");
  ASSERT_TRUE(quit.use.has_value());
  EXPECT_NE(quit.use->find("working directory"), std::string::npos) << *quit.use;
  EXPECT_TRUE(quit.floppy_a.empty());
}

TEST(Copying, DestinationsAsHostDirectoriesWithBlanks) {
  Desk desk;
  desk.Write("my floppy/.keep", "");
  desk.Write("order.txt", Order({"GAME.ZIP", "12"}));
  const Outcome r =
      desk.Run("1\norder.txt\n../" + desk.path().filename().string() + "/my floppy/\n");
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  EXPECT_EQ(desk.Read("my floppy/GAME.ZIP"), Desk::Content("GAME.ZIP"));
  EXPECT_EQ(r.list, ListFile({kRule, Game(1), kRule}));
}

TEST(Copying, AnUnsafeDestinationIsExplainedInUseTxt) {
  Desk desk;
  desk.Write("order.txt", Order({"GAME.ZIP", "12"}));
  const Outcome r = desk.Run("1\norder.txt\nA:|rm\nQUIT\n");
  EXPECT_EQ(r.run.exit_code, 0);
  ASSERT_TRUE(r.use.has_value());
  EXPECT_NE(r.use->find("destination"), std::string::npos) << *r.use;
  EXPECT_TRUE(r.floppy_a.empty());
  EXPECT_EQ(r.list, ListFile({kRule}));
}

}  // namespace
}  // namespace copier_test
