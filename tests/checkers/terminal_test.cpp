// checkorder on a terminal: the progress and the closing screen go to the terminal, the found
// list without a second argument to standard output.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "checker_board.hpp"
#include "terminal_harness.hpp"

namespace checkers_test {
namespace {

TEST(Terminal, TheFoundListGoesToStandardOutputWhileTheScreenShowsTheRun) {
  testing_support::TempDir board;
  for (const auto& [name, bytes] :
       Board({{"work/order.txt", "A.ZIP\r\nGONE.ZIP\r\n"}, {"P/5/a.zip", ""}}))
    board.Write(name, bytes);
  std::filesystem::create_directories(board / "N");
  testing_support::TerminalOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", "exec \"$0\" order.txt > found.out",
                  testing_support::BinPath("checkorder")};
  options.cwd = (board / "work").string();
  for (const char drive : {'R', 'N', 'P'})
    options.env[std::string("DOS_DRIVE_") + drive] = (board / std::string(1, drive)).string();
  options.shown_before = "$ checkorder order.txt > found.out\r\n";

  testing_support::TerminalSession session(options);
  ASSERT_EQ(session.WaitExit(), 0) << session.ScreenText();
  EXPECT_EQ(board.Read("work/found.out"), Lines({"A.ZIP", "5"}));
  // The report's screen: cleared, the missing name from the top, the cursor below it.
  EXPECT_EQ(session.RowText(1), "NOTE:   GONE.ZIP was not found.");
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(session.RowText(row), "") << row;
  EXPECT_EQ(session.CursorRow(), 3);
  EXPECT_TRUE(session.CursorVisible());
  // What the terminal was sent, without control sequences and blanks (which may be moves).
  const std::string shown =
      std::regex_replace(session.Output(), std::regex("\x1b\\[[0-9;?]*[ -/]*[@-~]| "), "");
  EXPECT_NE(shown.find("SearchingDirectory#5...FSearchingDirectory#12..."), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("SearchingDirectory#110..."), std::string::npos) << shown;
  EXPECT_EQ(session.Output().find("A.ZIP\r\n5"), std::string::npos);
}

// An order of more than 100 lines refused on a terminal: the message in the terminal's own
// colours, the cursor below it, and the terminal given back with its colours reset after it.
TEST(Terminal, TheLongOrderRefusalLeavesTheTerminalsOwnColours) {
  std::string order;
  for (int i = 1; i <= 101; ++i) order += "F" + std::to_string(i) + ".ZIP\r\n";
  for (const char* program : {"checkorder", "checkspecial"}) {
    SCOPED_TRACE(program);
    testing_support::TempDir board;
    board.Write("work/order.txt", order);
    testing_support::TerminalOptions options;
    options.program = program;
    options.args = {"order.txt", "found.lst"};
    options.cwd = (board / "work").string();
    testing_support::TerminalSession session(options);
    ASSERT_EQ(session.WaitExit(), 1) << session.ScreenText();
    EXPECT_EQ(session.RowText(1), "The input file can not have more than 100 lines.");
    EXPECT_EQ(session.RowText(3), "on each smaller file. Thanks!");
    for (int row = 1; row <= 3; ++row)
      for (int column = 1; column <= 80; ++column) {
        const testing_support::TerminalCell cell = session.Cell(column, row);
        ASSERT_EQ(cell.foreground, -1) << column << "," << row;
        ASSERT_EQ(cell.background, -1) << column << "," << row;
      }
    EXPECT_EQ(session.CursorRow(), 4);
    const std::string& output = session.Output();
    const std::size_t last_text = output.rfind("Thanks!");
    ASSERT_NE(last_text, std::string::npos);
    EXPECT_NE(output.find("\x1b[0m", last_text), std::string::npos) << "no reset after the message";
    EXPECT_TRUE(session.ModesCanonical());
    EXPECT_FALSE(board.Exists("work/found.lst"));
  }
}

// An operator appended directory 07 at the end of the list: the list is still searched up to
// its last number only, and the closing screen names what that left out.
TEST(Terminal, TheClosingScreenNamesTheDirectoriesALowerLastNumberLeftOut) {
  testing_support::TempDir board;
  std::string appended = " 07  Appended";
  appended.resize(27, ' ');
  appended += "N\r\n";
  for (const auto& [name, bytes] : Board({{"work/order.txt", "GAME.ZIP\r\n"},
                                          {"N/12/GAME.ZIP", ""},
                                          {"R/ARLO/DIRLIST", FixtureDirList() + appended}}))
    board.Write(name, bytes);
  std::filesystem::create_directories(board / "P");
  testing_support::TerminalOptions options;
  options.program = "checkorder";
  options.args = {"order.txt", "found.lst"};
  options.cwd = (board / "work").string();
  for (const char drive : {'R', 'N', 'P'})
    options.env[std::string("DOS_DRIVE_") + drive] = (board / std::string(1, drive)).string();

  testing_support::TerminalSession session(options);
  ASSERT_EQ(session.WaitExit(), 0) << session.ScreenText();
  EXPECT_EQ(board.Read("work/found.lst"), "");
  EXPECT_EQ(session.RowText(1), "NOTE:   GAME.ZIP was not found.");
  EXPECT_EQ(session.RowText(2), "");
  EXPECT_EQ(session.RowText(3),
            "Not searched: directories 12, 50, 55, 96, 105, 110 of R:\\ARLO\\DIRLIST.");
  EXPECT_EQ(session.RowText(4),
            "Its last directory is 7: the list is searched up to its last number only.");
  EXPECT_EQ(session.CursorRow(), 5);
}

TEST(Terminal, AnOrderTypedAtTheTerminalIsEditedAndEndsAtACtrlDLine) {
  testing_support::TempDir board;
  for (const auto& [name, bytes] : Board({{"P/5/a.zip", ""}})) board.Write(name, bytes);
  std::filesystem::create_directories(board / "N");
  board.Write("work/findfil.not", "");
  testing_support::TerminalOptions options;
  options.program = "checkorder";
  options.cwd = (board / "work").string();
  for (const char drive : {'R', 'N', 'P'})
    options.env[std::string("DOS_DRIVE_") + drive] = (board / std::string(1, drive)).string();

  testing_support::TerminalSession session(options);
  // Typed once the screen is cleared: the keyboard is the program's from then on.
  ASSERT_TRUE(
      session.WaitUntil([&] { return session.Output().find("\x1b[2J") != std::string::npos; }));
  session.Type("A.ZX\x7fIP\r");
  ASSERT_TRUE(session.WaitForText("A.ZIP", 1)) << session.ScreenText();
  session.Type("GONE.ZIP\r\x04\r");
  ASSERT_EQ(session.WaitExit(), 0) << session.ScreenText();
  EXPECT_EQ(session.RowText(1), "NOTE:   GONE.ZIP was not found.");
  const std::string report = board.Read("work/findfil.not");
  EXPECT_NE(report.find("NOTE:   GONE.ZIP was not found."), std::string::npos) << report;
  EXPECT_EQ(report.find("A.Z"), std::string::npos) << report;
}

// `checkorder order.txt | head -c 10` once head has gone: the found list's write fails, and
// the run takes the write error stop with the terminal given back, instead of dying by SIGPIPE.
TEST(Terminal, AFoundListPipedToAReaderThatWentAwayIsTheWriteErrorStop) {
  testing_support::TempDir board;
  for (const auto& [name, bytes] : Board({{"work/order.txt", "A.ZIP\r\n"}, {"P/5/a.zip", ""}}))
    board.Write(name, bytes);
  std::filesystem::create_directories(board / "N");
  testing_support::TerminalOptions options;
  options.program = "/bin/sh";
  // A pipe without a reader, for certain: a FIFO opened for both ends, a writer added, and
  // the first descriptor closed.
  options.args = {"-c", "mkfifo pipe && exec 5<>pipe 6>pipe 5<&- && exec \"$0\" order.txt >&6",
                  testing_support::BinPath("checkorder")};
  options.cwd = (board / "work").string();
  for (const char drive : {'R', 'N', 'P'})
    options.env[std::string("DOS_DRIVE_") + drive] = (board / std::string(1, drive)).string();

  testing_support::TerminalSession session(options);
  EXPECT_EQ(session.WaitExit(), 101) << "signal " << session.signal() << session.ScreenText();
  EXPECT_NE(session.ScreenText().find("checkorder: write \"\" (standard output): Broken pipe"),
            std::string::npos)
      << session.ScreenText();
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_TRUE(session.ModesCanonical());
  EXPECT_FALSE(board.Exists("work/findfil.not"));  // stopped before the report
}

}  // namespace
}  // namespace checkers_test
