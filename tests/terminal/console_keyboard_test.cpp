// The console probe on a pseudo-terminal: the keyboard (line editing, the 126-character
// limit, Ctrl-C), the terminal given back at every stop and on suspend, standard input and
// output on the terminal, and terminals wider or smaller than the screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "console_probe_session.hpp"
#include "program_runner.hpp"
#include "terminal_harness.hpp"

namespace {

using namespace console_probe;

TEST(TerminalConsole, LineEditing) {
  const struct {
    const char* name;
    std::string keys;
    std::string shown;  // the echo on row 1 and the line read on row 2
    std::string line;
  } cases[] = {
      {"backspace",
       "abc\x7f\x7f"
       "d\r",
       "ad", "<ad>"},
      {"control-H too", "ab\x08\x08\x08x\r", "x", "<x>"},
      {"arrow and function keys swallowed", "a\x1b[A\x1b[1;5D\x1bOPb\x1b[15~c\r", "abc", "<abc>"},
      {"ESC and a letter: both typed", "a\x1bz\r", "a\u2190z", "<a\u2190z>"},
      {"other control keys ignored", "a\x01\x02\x09\x1a\x04z\r", "az", "<az>"},
      {"UTF-8 back to code page 437", "caf\u00e9 \u2554\u2603\r", "caf\u00e9 \u2554",
       "<caf\u00e9 \u2554>"},
      {"LF ends the line too", "abc\n", "abc", "<abc>"},
  };
  for (const auto& c : cases) {
    TerminalSession t(Probe({"clear", "write", ">", "read"}));
    ASSERT_TRUE(t.WaitForCursor(2, 1));
    t.Type(c.keys);
    ASSERT_EQ(t.WaitExit(), 0) << c.name;
    EXPECT_EQ(t.RowText(1), ">" + c.shown) << c.name;
    EXPECT_EQ(t.RowText(2), c.line) << c.name;
  }
}

TEST(TerminalConsole, AtMost126CharactersAreTaken) {
  TerminalSession t(Probe({"clear", "goto", "1", "2", "read"}));
  ASSERT_TRUE(t.WaitForCursor(1, 2));
  t.Type(std::string(125, 'a') + "bcd");
  t.Type(
      "\x7f"
      "e\r");
  ASSERT_EQ(t.WaitExit(), 0);
  // 126 taken: 125 a and b; c and d ignored; the backspace took b; then e.
  const std::string line = std::string(125, 'a') + "e";
  EXPECT_EQ(t.RowText(2), line.substr(0, 80));
  EXPECT_EQ(t.RowText(3), line.substr(80));
  EXPECT_EQ(t.RowText(4) + t.RowText(5), "<" + line + ">");
}

TEST(TerminalConsole, CtrlCIsCtrlBreak) {
  const struct {
    const char* name;
    std::vector<std::string> ops;
    std::string before;  // shown before Ctrl-C is typed
    bool pausing;
  } cases[] = {
      {"while reading", {"clear", "cursor", "off", "write", "ab", "read"}, "ab", false},
      {"while pausing",
       {"clear", "cursor", "off", "write", "ab", "pause", "600000", "write", "x"},
       "ab",
       true},
  };
  for (const auto& c : cases) {
    TerminalOptions options = Probe(c.ops);
    options.env["TOOLKIT_PAUSE_SCALE"] = "1";
    TerminalSession t(options);
    ASSERT_TRUE(t.WaitForText(c.before, 1)) << c.name;
    ASSERT_TRUE(c.pausing ? t.WaitUntilPausing() : t.WaitUntilWaitingForKey()) << c.name;
    t.Type("\x03");
    ASSERT_EQ(t.WaitExit(), 255) << c.name;
    EXPECT_EQ(t.RowText(1), c.before + "^C") << c.name;
    EXPECT_EQ(t.CursorRow(), 2) << c.name;
    EXPECT_EQ(t.CursorColumn(), 1) << c.name;
    EXPECT_TRUE(t.CursorVisible()) << c.name;
    EXPECT_TRUE(t.ModesCanonical()) << c.name;
  }
}

TEST(TerminalConsole, TerminalGivenBackAtEveryStop) {
  // A run-time error, SIGTERM and SIGHUP while the cursor is hidden and the keyboard raw.
  {
    TerminalSession t(Probe({"clear", "cursor", "off", "color", "12", "write", "n?", "number"}));
    ASSERT_TRUE(t.WaitForText("n?", 1));
    t.Type("12x\r");
    ASSERT_EQ(t.WaitExit(), 106);
    EXPECT_TRUE(t.CursorVisible());
    EXPECT_TRUE(t.ModesCanonical());
    EXPECT_NE(t.ScreenText().find("Runtime error 106 at "), std::string::npos);
    EXPECT_EQ(t.Cell(1, 3).foreground, -1) << "the report is in the terminal's own colours";
  }
  for (int signal_number : {SIGTERM, SIGHUP}) {
    TerminalSession t(Probe({"clear", "cursor", "off", "color", "12", "write", "w", "read"}));
    ASSERT_TRUE(t.WaitForText("w", 1));
    ASSERT_TRUE(t.WaitUntilWaitingForKey());
    t.Kill(signal_number);
    EXPECT_EQ(t.WaitExit(), -1);
    EXPECT_EQ(t.signal(), signal_number);
    EXPECT_TRUE(t.CursorVisible()) << signal_number;
    EXPECT_TRUE(t.ModesCanonical()) << signal_number;
    // The cursor shape was never set: only colours and the cursor are put back.
    EXPECT_EQ(t.Output().substr(t.Output().size() - 10), "\x1b[0m\x1b[?25h");
  }
}

TEST(TerminalConsole, ClosedTerminalEndsTheProgram) {
  TerminalSession t(Probe({"clear", "write", ">", "read", "read", "read"}));
  ASSERT_TRUE(t.WaitForCursor(2, 1));
  t.HangUp();
  const int code = t.WaitExit();
  EXPECT_NE(code, -2) << "still waiting for keys on a closed terminal";
  EXPECT_TRUE(code == 255 || t.signal() == SIGHUP) << code << " signal " << t.signal();
}

TEST(TerminalConsole, StreamAfterTheShellsOutput) {
  TerminalOptions options = Probe({"write", "hello", "line", "color", "14", "write", "world"});
  options.shown_before = "$ prompt\r\nold line\r\n";
  TerminalSession t(options);
  ASSERT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(t.RowText(1), "$ prompt");
  EXPECT_EQ(t.RowText(2), "old line");
  EXPECT_EQ(t.RowText(3), "hello");
  EXPECT_EQ(t.RowText(4), "world");
  EXPECT_EQ(t.Cell(1, 3).foreground, -1);
  EXPECT_EQ(t.Cell(1, 4).foreground, 14);
}

TEST(TerminalConsole, LineReadInTheStream) {
  TerminalOptions options = Probe({"write", "name? ", "read"});
  options.shown_before = "$ probe\r\n";
  TerminalSession t(options);
  ASSERT_TRUE(t.WaitForText("name?", 2));
  ASSERT_TRUE(t.WaitForCursor(7, 2));
  t.Type(
      "ab\x7f"
      "c\x1b[A\r");
  ASSERT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(t.RowText(1), "$ probe");
  EXPECT_EQ(t.RowText(2), "name? ac");
  EXPECT_EQ(t.RowText(3), "<ac>");
}

TEST(TerminalConsole, SuspendHandsTheTerminalBack) {
  // The child reads a line from the terminal in the terminal's own modes: handed back by the
  // console itself, or by a program start.
  testing_support::TempDir dir;
  const std::string child = dir.Write("child.sh", "#!/bin/sh\nread x\n").string();
  ASSERT_EQ(chmod(child.c_str(), 0755), 0);
  for (const std::vector<std::string>& run : {std::vector<std::string>{"run", "read x"},
                                              std::vector<std::string>{"start", child, "tail"}}) {
    std::vector<std::string> ops = {"clear", "cursor", "off", "write", "s"};
    ops.insert(ops.end(), run.begin(), run.end());
    ops.insert(ops.end(), {"write", "r", "read"});
    TerminalSession t(Probe(ops));
    ASSERT_TRUE(t.WaitForText("s", 1)) << run[0];
    EXPECT_TRUE(t.WaitUntil([&] { return t.CursorVisible() && t.ModesCanonical(); }))
        << run[0] << ": cursor and modes handed back while the child runs";
    t.Type("\r");
    // The child's echo moved the terminal's cursor; the program writes on where it was.
    ASSERT_TRUE(t.WaitForText("sr", 1)) << run[0];
    EXPECT_FALSE(t.CursorVisible()) << run[0] << ": the program's cursor is back";
    EXPECT_FALSE(t.ModesCanonical()) << run[0];
    t.Type("\r");
    EXPECT_EQ(t.WaitExit(), 0) << run[0];
  }
}

TEST(TerminalConsole, StandardOutputOnTheSameTerminal) {
  // What goes to standard output moves the terminal's cursor, not the console's.
  TerminalSession t(
      Probe({"clear", "goto", "1", "5", "write", "a", "stdout", "XYZ", "write", "b"}));
  ASSERT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(t.RowText(5), "abYZ");
}

TEST(TerminalConsole, StandardInputOnTheTerminalIsTypedLikeTheKeyboard) {
  // Echo and Backspace as in any typed line; Ctrl-Z or Ctrl-D ends the file only at a line's
  // start, shown as ^Z, and that line ends at its Enter as a Ctrl-Z line from a pipe does:
  // the Enter is the file's, never the next question's. What is typed after the ^Z is
  // dropped with it; Backspace takes the ^Z back.
  for (const std::string end_key : {"\x1a", "\x04"}) {
    TerminalSession t(Probe({"clear", "write", ">", "typed", "write", ".", "read"}));
    ASSERT_TRUE(t.WaitForText(">", 1));
    t.Type(
        "ab\x7f"
        "c\r");
    ASSERT_TRUE(t.WaitForText("[ac]", 2)) << t.ScreenText();
    t.Type("x" + end_key + "y\r");
    ASSERT_TRUE(t.WaitForText("[xy]", 3)) << t.ScreenText();
    t.Type(end_key +
           "\x7f"
           "z\r");
    ASSERT_TRUE(t.WaitForText("[z]", 4)) << t.ScreenText();
    t.Type(end_key +
           "q\r"
           "k\r");
    ASSERT_EQ(t.WaitExit(), 0) << t.ScreenText();
    const std::string expected = ">ac\n[ac]xy\n[xy]z\n[z]^Z\n.k\n<k>\n";
    EXPECT_EQ(t.ScreenText().substr(0, expected.size()), expected);
  }
  // A pipe stays a pipe: its bytes as they are, its Ctrl-Z the end, nothing echoed.
  TerminalOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", "printf 'p1\\r\\np\\033X\\n\\032after' | exec \"$0\" clear typed",
                  testing_support::BinPath("console_probe")};
  TerminalSession t(options);
  ASSERT_EQ(t.WaitExit(), 0) << t.ScreenText();
  EXPECT_EQ(t.RowText(1), "[p1][p\u2190X]");
  EXPECT_EQ(t.RowText(2), "");
}

TEST(TerminalConsole, StandardOutputOnTheTerminalGoesThroughTheScreen) {
  // A text file on the empty name writes where the console's cursor is, and its line ends
  // scroll the screen like any other.
  TerminalSession t(Probe({"clear", "goto", "1", "25", "write", "x", "file", "A.ZIP\r\n5\n",
                           "write", "y", "goto", "1", "1", "write", "top"}));
  ASSERT_EQ(t.WaitExit(), 0);
  std::string expected = "top\n";
  for (int row = 2; row <= 22; ++row) expected += "\n";
  expected += "xA.ZIP\n5\ny\n";
  EXPECT_EQ(t.ScreenText(), expected);
}

TEST(TerminalConsole, WiderTerminalScrollsOnlyTheScreensColumns) {
  // Columns 81 and on are the shell's: with left and right margins the terminal scrolls the
  // 80 columns alone, without them the rows are drawn again.
  for (const bool margins : {true, false}) {
    TerminalOptions options = Probe({"clear", "goto", "1", "24", "write", "a", "line", "write", "b",
                                     "line", "write", "c", "line", "write", "d"});
    options.columns = 100;
    for (int row = 1; row <= 25; ++row)
      options.shown_before += "\x1b[" + std::to_string(row) + ";81Hright" + std::to_string(row);
    options.left_right_margins = margins;
    TerminalSession t(options);
    ASSERT_EQ(t.WaitExit(), 0) << margins;
    for (int row = 1; row <= 25; ++row) {
      const std::string left = row == 22   ? "a"
                               : row == 23 ? "b"
                               : row == 24 ? "c"
                               : row == 25 ? "d"
                                           : "";
      EXPECT_EQ(t.RowText(row),
                left + std::string(80 - left.size(), ' ') + "right" + std::to_string(row))
          << "margins " << margins << " row " << row;
    }
    EXPECT_EQ(t.Output().find("\x1b[?69h") != std::string::npos, margins);
  }
}

TEST(TerminalConsole, SmallerTerminalScrollsWhatItShowsAndEndsOnAFreshLine) {
  TerminalOptions options =
      Probe({"clear", "goto",   "1",    "1", "write", "first", "goto",  "1",    "2",
             "write", "second", "goto", "1", "10",    "write", "tenth", "goto", "1",
             "25",    "line",   "goto", "5", "20",    "write", "off"});
  options.columns = 40;
  options.rows = 10;
  TerminalSession t(options);
  ASSERT_EQ(t.WaitExit(), 0);
  // The scroll moved every row up, also on the rows the terminal shows; at the end the shell
  // gets a line of its own below the last of them.
  EXPECT_EQ(t.RowText(1), "") << t.ScreenText();
  EXPECT_EQ(t.RowText(8), "tenth") << t.ScreenText();
  EXPECT_EQ(t.CursorRow(), 10);
  EXPECT_EQ(t.CursorColumn(), 1);
  EXPECT_EQ(t.RowText(10), "");
}

TEST(TerminalConsole, StopReportStartsOnAFreshLine) {
  // The run-time error's two lines never run on after a progress line, on the screen or in
  // the stream after the shell's output.
  for (const bool cleared : {true, false}) {
    std::vector<std::string> ops = {"write", "Searching... ", "open", "/nonexistent/x.lst"};
    if (cleared) ops.insert(ops.begin(), "clear");
    TerminalOptions options = Probe(ops);
    options.shown_before = "$ probe\r\n";
    TerminalSession t(options);
    ASSERT_EQ(t.WaitExit(), 3);
    const int row = cleared ? 1 : 2;
    EXPECT_EQ(t.RowText(row), "Searching...") << cleared;
    EXPECT_EQ(t.RowText(row + 1).rfind("Runtime error 003 at ", 0), 0u) << t.ScreenText();
    EXPECT_EQ(t.RowText(row + 2).rfind("console_probe: ", 0), 0u) << t.ScreenText();
  }
}

TEST(TerminalConsole, SmallerTerminalShowsWhatFits) {
  TerminalOptions options = Probe({"clear", "goto", "1", "3", "write", std::string(80, 'x'), "goto",
                                   "1", "20", "write", "below", "goto", "1", "2", "write", "y"});
  options.columns = 40;
  options.rows = 10;
  TerminalSession t(options);
  ASSERT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(t.RowText(2), "y");
  EXPECT_EQ(t.RowText(3), std::string(40, 'x'));
  EXPECT_EQ(t.RowText(4), "") << "nothing wrapped onto the next row";
  EXPECT_EQ(t.ScreenText().find("below"), std::string::npos);
}

}  // namespace
