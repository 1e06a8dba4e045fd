// The terminal handed back and taken again: job control's stop and continue under a shell, and
// the modes put back when setting them fails for a moment.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "fault_library.hpp"
#include "program_runner.hpp"
#include "terminal_harness.hpp"

namespace {

using testing_support::BinPath;
using testing_support::TerminalOptions;
using testing_support::TerminalSession;

constexpr std::string_view kRestore = "\x1b[0m\x1b[?25h";

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// An interactive shell with job control on the terminal, reading lines in the terminal's own
// modes.
TerminalOptions Shell() {
  TerminalOptions options;
  options.program = "/bin/bash";
  options.args = {"--norc", "--noprofile", "--noediting", "-i"};
  options.cwd = "/tmp";
  options.env["PS1"] = "$ ";
  return options;
}

// The row that shows `text`, 0 when none does.
int RowWith(const TerminalSession& t, std::string_view text) {
  for (int row = 1; row <= 25; ++row) {
    if (t.RowText(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

TEST(TerminalJobControl, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  TerminalSession t(Shell());
  ASSERT_TRUE(t.WaitForText("$", 1));
  t.Type(BinPath("console_probe") + " clear color 12 cursor off write hello read\r");
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(1) == "hello" && !t.CursorVisible(); }))
      << t.ScreenText();
  ASSERT_TRUE(t.WaitUntilWaitingForKey());

  // Ctrl-Z from the shell's job control: the shell's report is in its own colours, with its
  // cursor, on the terminal in its own modes.
  t.SignalForeground(SIGTSTP);
  const auto prompt_after = [&](std::string_view text) {
    const int from = RowWith(t, text);
    for (int row = from + 1; from > 0 && row <= 25; ++row) {
      if (t.RowText(row) == "$") return true;
    }
    return false;
  };
  ASSERT_TRUE(t.WaitUntil([&] { return prompt_after("Stopped"); })) << t.ScreenText();
  const int stopped_row = RowWith(t, "Stopped");
  const int stopped_column = static_cast<int>(t.RowText(stopped_row).find("Stopped")) + 1;
  EXPECT_EQ(t.Cell(stopped_column, stopped_row).foreground, -1) << "in the program's colour";
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_TRUE(t.ModesCanonical());

  // Back in the foreground: the whole screen drawn again over the shell's lines, the
  // keyboard raw again (Ctrl-\ and Ctrl-D do nothing at a question).
  t.Type("fg\r");
  std::string redrawn = "hello\n";
  for (int row = 2; row <= 25; ++row) redrawn += "\n";
  ASSERT_TRUE(t.WaitUntil([&] { return t.ScreenText() == redrawn; })) << t.ScreenText();
  ASSERT_TRUE(t.WaitUntilWaitingForKey());
  EXPECT_FALSE(t.CursorVisible());
  EXPECT_FALSE(t.ModesCanonical());
  EXPECT_EQ(t.Cell(1, 1).foreground, 12);
  t.Type(
      "ab\x1c\x04"
      "c\r");
  // The program ended where its cursor stood; the shell's prompt follows there.
  ASSERT_TRUE(t.WaitForText("<abc>$", 2)) << t.ScreenText();
  t.Type("exit\r");
  EXPECT_EQ(t.WaitExit(), 0);
}

// On a terminal larger than the screen the shell's lines after the stop ("Stopped", "fg")
// run past the 80 columns: taking the terminal back clears all of it, not only the screen's
// cells, before the screen is drawn again.
TEST(TerminalJobControl, ContinueOnALargerTerminalClearsTheShellsLinesPastTheScreen) {
  TerminalOptions options = Shell();
  options.columns = 120;
  options.rows = 30;
  TerminalSession t(options);
  ASSERT_TRUE(t.WaitForText("$", 1));
  // The shell's report of the command line, its full path among it, runs past column 80.
  t.Type(BinPath("console_probe") + " clear color 12 write hello read\r");
  // (The start clears the program's 80 columns: the end of a command line longer than that,
  // with a long build path, may still stand past them.)
  ASSERT_TRUE(t.WaitUntil([&] {
    const std::string screen_part = t.RowText(1).substr(0, 80);
    return screen_part.substr(0, screen_part.find_last_not_of(' ') + 1) == "hello";
  })) << t.ScreenText();
  ASSERT_TRUE(t.WaitUntilWaitingForKey());
  t.SignalForeground(SIGTSTP);
  ASSERT_TRUE(t.WaitUntil([&] { return RowWith(t, "Stopped") > 0; })) << t.ScreenText();
  ASSERT_GT(t.RowText(RowWith(t, "Stopped")).size(), 80u) << t.ScreenText();
  t.Type("fg\r");
  std::string redrawn = "hello\n";
  for (int row = 2; row <= 30; ++row) redrawn += "\n";
  EXPECT_TRUE(t.WaitUntil([&] { return t.ScreenText() == redrawn; })) << t.ScreenText();
  t.Type("x\r");
  ASSERT_TRUE(t.WaitForText("<x>$", 2)) << t.ScreenText();
  t.Type("exit\r");
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST(TerminalJobControl, StopWithoutAShellGoesStraightOn) {
  // No shell controls the program's process group: the system drops the stop, and the
  // program keeps its terminal and its keyboard.
  TerminalOptions options;
  options.program = "console_probe";
  options.args = {"clear", "cursor", "off", "write", "w", "read"};
  options.cwd = "/tmp";
  TerminalSession t(options);
  ASSERT_TRUE(t.WaitForText("w", 1));
  ASSERT_TRUE(t.WaitUntilWaitingForKey());
  // The stop gives the terminal back (colours and cursor put back), and the system's drop of
  // it lets the program take the terminal again and draw its screen anew (the cursor hidden
  // again): only then is the handler done.
  const std::size_t before = t.Output().size();
  t.Kill(SIGTSTP);
  ASSERT_TRUE(t.WaitUntil([&] {
    const std::size_t given_back = t.Output().find(kRestore, before);
    return given_back != std::string::npos &&
           t.Output().find("\x1b[?25l", given_back) != std::string::npos;
  })) << t.Output().substr(before);
  ASSERT_TRUE(t.WaitUntilWaitingForKey());
  EXPECT_FALSE(t.ModesCanonical());
  t.Type("x\r");
  ASSERT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(t.RowText(2), "<x>");
  EXPECT_TRUE(t.ModesCanonical());
}

TEST(TerminalGiveBack, ModesAndResetDespiteAFailingCall) {
  // The probe's calls: 1 raw mode at start, and with a child 2 given back for it, 3 raw again
  // after it; the last one gives the terminal back.
  testing_support::TempDir dir;
  const std::string child = dir.Write("child.sh", "#!/bin/sh\nexit 0\n").string();
  ASSERT_EQ(chmod(child.c_str(), 0755), 0);
  const std::vector<std::string> alone = {"clear", "cursor", "off", "color", "12", "write", "s"};
  std::vector<std::string> with_child = alone;
  with_child.insert(with_child.end(), {"start", child, "tail", "write", "r"});
  // Those calls of tcsetattr (from 1) fail with the error, by the fault library, and change
  // nothing; every other call goes through.
  const struct {
    const char* name;
    const std::vector<std::string>& ops;
    const char* failing_calls;
    int error;
    const char* shown;
  } cases[] = {
      {"the last call fails once", alone, "2", EIO, "s"},
      {"the last call is interrupted", alone, "2", EINTR, "s"},
      {"raw mode after the child fails once", with_child, "3", EIO, "sr"},
      {"raw mode after the child never comes back", with_child, "3,4,5", EIO, "sr"},
  };
  for (const auto& c : cases) {
    TerminalOptions options;
    options.program = "console_probe";
    options.args = c.ops;
    options.cwd = "/tmp";
    const auto fault = testing_support::FailCallOfKind(dir / "faults", "console_probe", "tcsetattr",
                                                       c.failing_calls, std::to_string(c.error));
    options.env.insert(fault.begin(), fault.end());
    TerminalSession t(options);
    ASSERT_EQ(t.WaitExit(), 0) << c.name;
    EXPECT_EQ(t.RowText(1), c.shown) << c.name;
    EXPECT_TRUE(t.ModesCanonical()) << c.name;
    EXPECT_TRUE(t.CursorVisible()) << c.name;
    EXPECT_TRUE(EndsWith(t.Output(), kRestore)) << c.name;
    // Each chosen call was made, and failed.
    std::ifstream fired(dir / "faults/fired");
    std::size_t failed = 0;
    for (std::string line; std::getline(fired, line);) ++failed;
    EXPECT_EQ(failed, std::string(c.failing_calls).size() / 2 + 1) << c.name;
  }
}

}  // namespace
