// The console on a pseudo-terminal of 80 x 25, seen through a terminal emulator: cells,
// colours, blinking, the cursor, boxes and the scrolling of the window.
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

TEST(TerminalConsole, ColoursInTheDosOrderAndBlinking) {
  std::vector<std::string> ops = {"clear"};
  // Sixteen one-character writes after a clear fill row 1 from column 1, so colour n ends up in
  // column n + 1.
  for (int color = 0; color < 16; ++color) {
    ops.insert(ops.end(), {"color", std::to_string(color), "write", "x"});
  }
  // These four letters land in columns 17 to 20. 130 is 128 + 2 and 31 is 16 + 15: both blink, in
  // colours 2 and 15. The plain 2 between them has to switch blinking off again, and the
  // background is set after "s" so that "s" still shows none.
  ops.insert(ops.end(), {"color", "130", "write", "b", "color", "2", "write", "s", "background",
                         "0", "write", "k", "color", "31", "write", "w"});
  TerminalSession t(Probe(ops));
  ASSERT_EQ(t.WaitExit(), 0);
  for (int color = 0; color < 16; ++color) {
    const TerminalCell cell = t.Cell(color + 1, 1);
    EXPECT_EQ(cell.character, U'x');
    EXPECT_EQ(cell.foreground, color) << color;
    EXPECT_FALSE(cell.blink) << color;
    EXPECT_EQ(cell.background, -1) << "the terminal's own background until one is set";
  }
  // A background of 0 is black that was asked for, -1 the terminal's own; the two must stay apart,
  // as "s" and "k" show.
  const struct {
    int column;
    char32_t c;
    int fg, bg;
    bool blink;
  } expected[] = {
      {17, U'b', 2, -1, true},
      {18, U's', 2, -1, false},
      {19, U'k', 2, 0, false},
      {20, U'w', 15, 0, true},
  };
  for (const auto& e : expected) {
    const TerminalCell cell = t.Cell(e.column, 1);
    EXPECT_EQ(cell.character, e.c);
    EXPECT_EQ(cell.foreground, e.fg) << static_cast<char>(e.c);
    EXPECT_EQ(cell.background, e.bg) << static_cast<char>(e.c);
    EXPECT_EQ(cell.blink, e.blink) << static_cast<char>(e.c);
  }
}

TEST(TerminalConsole, TextKeepsTheTerminalsColoursUntilOneIsSet) {
  TerminalSession t(Probe({"clear", "write", "plain"}));
  ASSERT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(t.RowText(1), "plain");
  // Without a colour operation the console must not put a default of its own, such as 7 on 0, in
  // place of the user's colours.
  EXPECT_EQ(t.Cell(1, 1).foreground, -1);
  EXPECT_EQ(t.Cell(1, 1).background, -1);
}

TEST(TerminalConsole, GoToOutsideTheWindowLeavesTheCursor) {
  // Window 12..68 x 8..15 is 57 x 8: each go-to below is just outside it.
  for (const std::vector<std::string>& outside :
       {std::vector<std::string>{"0", "1"}, {"1", "0"}, {"58", "1"}, {"1", "9"}, {"-1", "3"}}) {
    // The first go-to is valid and puts "a" at 3,2, which leaves the cursor at 4,2. The second is
    // the one under test; if it is ignored, "b" follows "a" directly.
    std::vector<std::string> ops = {"window", "12", "8",     "68", "15",  "goto",
                                    "3",      "2",  "write", "a",  "goto"};
    ops.insert(ops.end(), outside.begin(), outside.end());
    ops.insert(ops.end(), {"write", "b", "where"});
    TerminalSession t(Probe(ops));
    ASSERT_EQ(t.WaitExit(), 0);
    // Window position 3,2 is screen column 14, row 9, hence 13 blanks. After "b" the cursor is at
    // 5,2, and "where" takes the column before it writes anything.
    EXPECT_EQ(t.RowText(9), std::string(13, ' ') + "ab5,2") << outside[0] << "," << outside[1];
  }
}

TEST(TerminalConsole, WindowClearsAndScrollsAlone) {
  // The marks on row 1 and on both sides of row 8 are written before the colours and the window
  // are set. They stay intact only if the clear and the scrolls keep to columns 12 to 68 and rows
  // 8 to 15. The clear comes last so that it fills the window with background 4.
  std::vector<std::string> ops = {"clear",      "write", std::string(80, '#'),
                                  "goto",       "1",     "8",
                                  "write",      "<left", "goto",
                                  "69",         "8",     "write",
                                  "right>",     "color", "7",
                                  "background", "4",     "window",
                                  "12",         "8",     "68",
                                  "15",         "clear"};
  for (int line = 1; line <= 10; ++line) {
    ops.insert(ops.end(), {"write", "line" + std::to_string(line), "line"});
  }
  TerminalSession t(Probe(ops));
  ASSERT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(t.RowText(1), std::string(80, '#'));
  // Ten lines and a line end each in 8 rows: lines 4 to 10, then the empty row.
  EXPECT_EQ(t.RowText(8), "<left      line4" + std::string(52, ' ') + "right>");
  EXPECT_EQ(t.RowText(14), std::string(11, ' ') + "line10");
  EXPECT_EQ(t.RowText(15), "");
  EXPECT_EQ(t.Cell(12, 15).background, 4) << "the scrolled-in row takes the current colours";
  EXPECT_EQ(t.Cell(68, 8).background, 4);
  EXPECT_EQ(t.Cell(11, 8).background, -1) << "nothing left of the window";
  EXPECT_EQ(t.Cell(69, 12).background, -1) << "nothing right of the window";
  EXPECT_EQ(t.Cell(12, 16).background, -1) << "nothing below the window";
  // The emulator counts from the corner of the screen, so column 1 of the window's last row is
  // 12,15 here.
  EXPECT_EQ(t.CursorColumn(), 12);
  EXPECT_EQ(t.CursorRow(), 15);
}

TEST(TerminalConsole, WindowOfOneRowScrollsAlone) {
  // The text on rows 7 and 9 would move if more than row 8 scrolled. In a window of one row each
  // line end scrolls, so "one" and "two" are both gone at the end.
  TerminalSession t(Probe({"clear", "goto",  "1",     "9",      "write", "below", "goto", "1",
                           "7",     "write", "above", "window", "1",     "8",     "80",   "8",
                           "write", "one",   "line",  "write",  "two",   "line"}));
  ASSERT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(t.RowText(7), "above");
  EXPECT_EQ(t.RowText(8), "");
  EXPECT_EQ(t.RowText(9), "below");
  // Many terminals ignore a scrolling region of one row and would scroll the whole screen.
  EXPECT_EQ(t.Output().find("\x1b[8;8r"), std::string::npos);
}

TEST(TerminalConsole, FullScreenScrollsAndWraps) {
  std::vector<std::string> ops = {"clear"};
  for (int line = 1; line <= 30; ++line) {
    ops.insert(ops.end(), {"write", "L" + std::to_string(line)});
    // The last line gets no line end, so L30 stays on row 25 after five scrolls and L6 is on row
    // 1.
    if (line < 30) ops.push_back("line");
  }
  ops.insert(ops.end(), {"goto", "75", "25", "write", "123456789"});
  TerminalSession t(Probe(ops));
  ASSERT_EQ(t.WaitExit(), 0);
  // The last write wraps at column 80 of row 25 and scrolls once more.
  EXPECT_EQ(t.RowText(1), "L7");
  EXPECT_EQ(t.RowText(23), "L29");
  // "123456" fills columns 75 to 80 of the row that holds L30. That row then moves up to 24 and
  // "789" starts the new row 25.
  EXPECT_EQ(t.RowText(24), "L30" + std::string(71, ' ') + "123456");
  EXPECT_EQ(t.RowText(25), "789");
}

TEST(TerminalConsole, ControlBytesAreShownNotObeyed) {
  // The doubled backslashes hand \xNN to the probe as text, which it decodes itself; a program
  // argument could not carry the zero byte. 0x9B is included because some terminals take it as a
  // one-byte ESC [.
  TerminalSession t(Probe({"clear", "goto", "1", "5", "write", "keep", "goto", "1", "1", "write",
                           "\\x1b[2J\\x1b]0;t\\x07\\x0d\\x0a\\x08\\x00\\x7f\\x9b\\xff|"}));
  ASSERT_EQ(t.WaitExit(), 0);
  EXPECT_EQ(t.RowText(5), "keep") << "an ESC [ 2 J in the text cleared nothing";
  EXPECT_EQ(t.RowText(1), "\u2190[2J\u2190]0;t\u2022\u266A\u25D9\u25D8 \u2302\u00A2\u00A0|");
  // The cells show what the emulator made of the output; this looks at the raw bytes, where the
  // two sequences would stand side by side if the text had been sent undecoded.
  EXPECT_EQ(t.Output().find("\x1b[2J\x1b]"), std::string::npos);
}

TEST(TerminalConsole, CursorOffAndOnAndGivenBack) {
  // The two reads hold the probe still so that the cursor and the keyboard modes can be looked at
  // while it runs. At its end both are given back, and a check made then would not show the "off"
  // state.
  TerminalSession t(Probe(
      {"clear", "cursor", "off", "write", "a", "read", "cursor", "on", "write", "b", "read"}));
  ASSERT_TRUE(t.WaitForText("a", 1));
  ASSERT_TRUE(t.WaitUntilWaitingForKey());
  EXPECT_FALSE(t.CursorVisible());
  EXPECT_FALSE(t.ModesCanonical()) << "the keyboard is raw while the program runs";
  // Enter ends the first read, and the probe goes on to turn the cursor on and write "b".
  t.Type("\r");
  ASSERT_TRUE(t.WaitForText("b", 2));
  ASSERT_TRUE(t.WaitUntilWaitingForKey());
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_EQ(t.CursorShape(), 2) << "underline";
  t.Type("\r");
  ASSERT_EQ(t.WaitExit(), 0);
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_TRUE(t.ModesCanonical());
  // The three sequences are 4 + 6 + 5 = 15 bytes: attributes reset, cursor shown, cursor shape
  // back to the terminal's default. They must be the last thing sent, or the user's shell inherits
  // what follows.
  EXPECT_EQ(t.Output().substr(t.Output().size() - 15), "\x1b[0m\x1b[?25h\x1b[0 q");
}

// What one style letter draws; rows 3 and 4 are both compared with the middle.
struct BoxCase {
  const char* style;
  const char32_t* top;     // row 2 from column 2: corner, edge, corner
  const char32_t* middle;  // row 3 from column 2
  const char32_t* bottom;  // row 5 from column 2
};

TEST(TerminalConsole, BoxStyles) {
  // Box rows 2..5, columns 2..6: three edge characters between the corners.
  const BoxCase cases[] = {
      {"S", U"┌───┐", U"│   │", U"└───┘"}, {"s", U"┌───┐", U"│   │", U"└───┘"},
      {"D", U"╔═══╗", U"║   ║", U"╚═══╝"}, {"d", U"╔═══╗", U"║   ║", U"╚═══╝"},
      {"B", U"█████", U"█   █", U"█████"}, {"M", U"┌███┐", U"│   │", U"└███┘"},
      {"C", U"┌───┐", U"█   █", U"└───┘"}, {"c", U"┌───┐", U"█   █", U"└───┘"},
      {"X", U"     ", U"     ", U"     "}, {"?", U"     ", U"     ", U"     "},
  };
  for (const BoxCase& c : cases) {
    // The probe takes a box as top, left, bottom, right, so the row comes first, unlike in go-to
    // and window.
    TerminalSession t(Probe({"clear", "box", "2", "2", "5", "6", c.style, "where"}));
    ASSERT_EQ(t.WaitExit(), 0) << c.style;
    EXPECT_EQ(Chars(t, 2, 2, 5), c.top) << c.style;
    EXPECT_EQ(Chars(t, 2, 3, 5), c.middle) << c.style;
    EXPECT_EQ(Chars(t, 2, 4, 5), c.middle) << c.style;
    // The last go-to is the bottom-right corner, drawn or not: "where" follows it.
    const bool drawn = c.style[0] != 'X' && c.style[0] != '?';
    // In a style that draws nothing the cursor is left on the corner itself, and "where"
    // overwrites column 6 with its "6". Four cells are then all that can be compared.
    EXPECT_EQ(Chars(t, 2, 5, drawn ? 5 : 4), std::u32string(c.bottom).substr(0, drawn ? 5 : 4))
        << c.style;
    // After a drawn corner "where" writes "7,5" from column 7. Otherwise it writes "6,5" from
    // column 6, and columns 7 to 9 show the rest of it and a blank.
    EXPECT_EQ(Chars(t, 7, 5, 3), drawn ? U"7,5" : U",5 ") << c.style;
  }
}

TEST(TerminalConsole, BoxEdgeCases) {
  // A top or left of 0 draws nothing and leaves the cursor at 1,1. Two columns or two rows leave
  // no room for edges or sides. In the last case left is 3, right is 1 and top equals bottom: the
  // bottom corners overwrite the top ones in swapped places, and the cursor ends after the one in
  // column 1.
  struct {
    std::vector<std::string> box;
    std::vector<std::u32string> rows;  // rows 1..4 from column 1, 6 cells
    const char* where;
  } cases[] = {
      {{"0", "2", "3", "5"}, {U"      ", U"      ", U"      ", U"      "}, "1,1"},
      {{"2", "0", "3", "5"}, {U"      ", U"      ", U"      ", U"      "}, "1,1"},
      {{"1", "1", "4", "2"}, {U"┌┐    ", U"││    ", U"││    ", U"└┘    "}, "3,4"},
      {{"1", "1", "2", "4"}, {U"┌──┐  ", U"└──┘  ", U"      ", U"      "}, "5,2"},
      {{"1", "3", "1", "1"}, {U"┘ └   ", U"      ", U"      ", U"      "}, "2,1"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> ops = {"clear", "box"};
    ops.insert(ops.end(), c.box.begin(), c.box.end());
    // Row 10 keeps the written position out of rows 1 to 4, which are compared cell by cell.
    ops.insert(ops.end(), {"S", "goto", "1", "10", "where"});
    // "where" is written at row 10 after a go-to; the box's own last go-to shows in a probe
    // without it.
    TerminalSession t(Probe(ops));
    ASSERT_EQ(t.WaitExit(), 0);
    for (int row = 1; row <= 4; ++row) {
      EXPECT_EQ(Chars(t, 1, row, 6), c.rows[static_cast<std::size_t>(row - 1)])
          << c.box[0] << c.box[1] << c.box[2] << c.box[3] << " row " << row;
    }
    std::vector<std::string> at = {"clear", "box"};
    at.insert(at.end(), c.box.begin(), c.box.end());
    at.insert(at.end(), {"S", "where"});
    TerminalSession w(Probe(at));
    ASSERT_EQ(w.WaitExit(), 0);
    EXPECT_NE(w.ScreenText().find(c.where), std::string::npos) << c.box[0] << c.box[1];
  }
}

TEST(TerminalConsole, TitleBoxGeometry) {
  TerminalSession t(Probe({"clear", "box", "6", "10", "17", "70", "S"}));
  ASSERT_EQ(t.WaitExit(), 0);
  // Columns 10 to 70 are 61 cells, so 59 remain between the corners.
  const std::u32string edge(59, U'─');
  EXPECT_EQ(Chars(t, 10, 6, 61), U"┌" + edge + U"┐");
  EXPECT_EQ(Chars(t, 10, 17, 61), U"└" + edge + U"┘");
  for (int row = 7; row <= 16; ++row) {
    EXPECT_EQ(Chars(t, 10, row, 61), U"│" + std::u32string(59, U' ') + U"│") << row;
  }
  // The cells just outside the frame on all four sides stay blank.
  EXPECT_EQ(t.RowText(5), "");
  EXPECT_EQ(t.RowText(18), "");
  EXPECT_EQ(t.Cell(9, 10).character, U' ');
  EXPECT_EQ(t.Cell(71, 10).character, U' ');
}

}  // namespace
