// A directory on a drive that is not there: its names are reported missing as before, and the
// operator is told once per drive which variable to set, with the progress on the screen and
// on standard error when that is not the terminal.
#include <gtest/gtest.h>

#include <regex>

#include "checker_board.hpp"
#include "terminal_harness.hpp"

namespace checkers_test {
namespace {

const std::string kUnmappedN = "\nDrive N: is not mapped: set DOS_DRIVE_N to its directory.";

TEST(MissingDrive, CheckorderTellsEachMissingDriveOnceAndReportsAsBefore) {
  const struct {
    const char* what;
    std::string n_drive;  // DOS_DRIVE_N: "" unset, or a path under the board
    std::string note;
  } cases[] = {
      {"no variable", "", kUnmappedN},
      {"a variable naming no directory", "GONE",
       "\nDrive N: is not there: DOS_DRIVE_N names no directory."},
      {"a variable naming a file", "N.TXT",
       "\nDrive N: is not there: DOS_DRIVE_N names no directory."},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.drives = {{'N', c.n_drive}};
    const Outcome outcome = RunChecker("checkorder",
                                       Board({{"work/order.txt", "ARCHIVR.ZIP\r\nSUNSET.GIF\r\n"},
                                              {"N/1/ARCHIVR.ZIP", ""},
                                              {"P/5/SUNSET.GIF", ""},
                                              {"N.TXT", "no drive\r\n"}}),
                                       options);
    EXPECT_EQ(outcome.run.exit_code, 0) << c.what << outcome.run.out;
    EXPECT_EQ(outcome.found, Lines({"SUNSET.GIF", "5"})) << c.what;
    EXPECT_EQ(outcome.report, Block(TodayLine(), "ORDER.TXT FOUND.LST", {"ARCHIVR.ZIP"})) << c.what;
    // Directories 1, 2, 12 and 96 are on N: the note follows the first one only.
    std::string screen = Progress(1) + c.note;
    for (const int n : {2, 5, 12, 50, 55, 96, 105, 110}) screen += Progress(n, n == 5 ? "F" : "");
    // The closing screen names the drive again under the report.
    EXPECT_EQ(outcome.run.err, screen + "\n" + Note("ARCHIVR.ZIP") + c.note.substr(1) + "\n\n")
        << c.what;
  }
}

TEST(MissingDrive, CheckspecialTellsEachDriveOfItsList) {
  RunOptions options;
  options.drives = {{'N', ""}};
  const Outcome outcome = RunChecker(
      "checkspecial",
      Board({{"work/FINDSPC.DRS", "N:\\1\\\r\nq:\\\r\nP:\\5\\\r\nN:\\2\\\r\nQ:\\X\\\r\n"},
             {"work/order.txt", "A.ZIP\r\n"},
             {"P/5/A.ZIP", ""}}),
      options);
  EXPECT_EQ(outcome.run.exit_code, 0) << outcome.run.out;
  EXPECT_EQ(outcome.found, Lines({"A.ZIP", "P:\\5\\"}));
  EXPECT_EQ(outcome.run.err, Listed("N:\\1\\") + kUnmappedN + Listed("q:\\") +
                                 "\nDrive Q: is not mapped: set DOS_DRIVE_Q to its directory." +
                                 Listed("P:\\5\\", "F") + Listed("N:\\2\\") + Listed("Q:\\X\\") +
                                 "\n" + kUnmappedN.substr(1) +
                                 "\nDrive Q: is not mapped: set DOS_DRIVE_Q to its directory.\n\n");
}

// On a terminal the note is on the screen, with the progress and again at the end; standard
// error sent to a log gets it too, as one line, while a standard error that is the terminal
// gets nothing more.
TEST(MissingDrive, OnATerminalTheNoteAlsoGoesToALogOnStandardError) {
  for (const bool to_log : {true, false}) {
    testing_support::TempDir board;
    for (const auto& [name, bytes] : Board({{"work/order.txt", "A.ZIP\r\n"}, {"P/5/a.zip", ""}}))
      board.Write(name, bytes);
    testing_support::TerminalOptions options;
    options.program = "/bin/sh";
    options.args = {
        "-c",
        to_log ? "exec \"$0\" order.txt found.lst 2> err.log" : "exec \"$0\" order.txt found.lst",
        testing_support::BinPath("checkorder")};
    options.cwd = (board / "work").string();
    for (const char drive : {'R', 'P'})
      options.env[std::string("DOS_DRIVE_") + drive] = (board / std::string(1, drive)).string();

    testing_support::TerminalSession session(options);
    ASSERT_EQ(session.WaitExit(), 0) << session.ScreenText();
    const std::string shown =
        std::regex_replace(session.Output(), std::regex("\x1b\\[[0-9;?]*[ -/]*[@-~]| "), "");
    EXPECT_NE(shown.find("SearchingDirectory#1...DriveN:isnotmapped:setDOS_DRIVE_Ntoits"
                         "directory.SearchingDirectory#2..."),
              std::string::npos)
        << shown;
    // Once with the progress, once more on the closing screen, which keeps it.
    const std::size_t closing = shown.find("DriveN", shown.find("DriveN") + 1);
    EXPECT_EQ(shown.find("DriveN", closing + 1), std::string::npos) << shown;
    EXPECT_EQ(session.RowText(1), "Drive N: is not mapped: set DOS_DRIVE_N to its directory.");
    EXPECT_EQ(session.RowText(2), "");
    EXPECT_EQ(shown.find("checkorder:"), std::string::npos) << shown;
    if (to_log) {
      EXPECT_EQ(board.Read("work/err.log"),
                "checkorder: drive N: not mapped; set DOS_DRIVE_N to the host directory that "
                "stands for it\n");
    }
  }
}

// The variable's value is the operator's, but it reaches a log that is read on a terminal:
// a control in it is shown, never sent.
TEST(MissingDrive, AVariableNamingNoDirectoryIsShownEscapedInTheLog) {
  testing_support::TempDir board;
  for (const auto& [name, bytes] : Board({{"work/order.txt", "A.ZIP\r\n"}, {"P/5/a.zip", ""}}))
    board.Write(name, bytes);
  testing_support::TerminalOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", "exec \"$0\" order.txt found.lst 2> err.log",
                  testing_support::BinPath("checkorder")};
  options.cwd = (board / "work").string();
  for (const char drive : {'R', 'P'})
    options.env[std::string("DOS_DRIVE_") + drive] = (board / std::string(1, drive)).string();
  options.env["DOS_DRIVE_N"] = (board / "gone\x1b[2J").string();

  testing_support::TerminalSession session(options);
  ASSERT_EQ(session.WaitExit(), 0) << session.ScreenText();
  EXPECT_EQ(board.Read("work/err.log"),
            "checkorder: drive N: DOS_DRIVE_N=" + (board / "gone").string() +
                "\\x1B[2J names no directory\n");
}

}  // namespace
}  // namespace checkers_test
