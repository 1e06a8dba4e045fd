// The copier's start-up on an 80 x 25 terminal: the title line piece by piece, the title box,
// the work window and the menu with their colours, black and white, the answer, and a
// missing directory list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runner.hpp"
#include "terminal_harness.hpp"

namespace {

using testing_support::RunResult;
using testing_support::RunSpec;
using testing_support::TempDir;
using testing_support::TerminalCell;
using testing_support::TerminalOptions;
using testing_support::TerminalSession;

const std::string kDirList = testing_support::CrLfLines({
    "Skyport 4 file directories",
    "",
    "Dir  Title                 Drive       Dir  Title",
    "-----------------------------------------------------------------",
    "",
    " 01 Utilities              N            02 Games                  N",
});

constexpr int kMenuEnd = 12 + 25;

TerminalOptions Options(const std::string& program, const TempDir& dir,
                        std::vector<std::string> args = {}) {
  TerminalOptions options;
  options.program = program;
  options.args = std::move(args);
  options.cwd = dir.path().string();
  return options;
}  // the cursor after "1] By File  2] By Input? "

struct Span {
  int first, last;  // columns
  int foreground;
};

void ExpectSpans(const TerminalSession& t, int row, const std::vector<Span>& spans, int background,
                 const std::string& what) {
  for (const Span& s : spans) {
    for (int column = s.first; column <= s.last; ++column) {
      const TerminalCell cell = t.Cell(column, row);
      EXPECT_EQ(cell.foreground, s.foreground) << what << " row " << row << " column " << column;
      EXPECT_EQ(cell.background, background) << what << " row " << row << " column " << column;
      EXPECT_FALSE(cell.blink) << what << " row " << row << " column " << column;
    }
  }
}

// Waits until the menu is up and the keyboard is being read.
void WaitForMenu(TerminalSession& t) {
  ASSERT_TRUE(t.WaitForText("By Input? ", 8));
  ASSERT_TRUE(t.WaitForCursor(kMenuEnd, 8));
  ASSERT_TRUE(t.WaitUntilWaitingForKey());
}

// Columns `first` to `last` of a row as UTF-8, trailing blanks dropped.
std::string Text(const TerminalSession& t, int row, int first = 12, int last = 68) {
  std::string text = t.RowText(row) + std::string(80, ' ');
  // Box characters take three bytes: count cells, not bytes.
  std::string out;
  int column = 1;
  for (std::size_t i = 0; i < text.size() && column <= last; ++column) {
    const std::size_t length = (text[i] & 0x80) == 0 ? 1 : (text[i] & 0xE0) == 0xC0 ? 2 : 3;
    if (column >= first) out += text.substr(i, length);
    i += length;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

const std::string kTitle = "Tarn Lofter  Vr 1.0  by Arlo Kesterman";

void ExpectLayout(const TerminalSession& t, const std::string& title, const std::string& what) {
  EXPECT_EQ(t.RowText(4), title) << what;
  const std::u32string edge(59, U'─');
  std::u32string top, bottom;
  for (int c = 10; c <= 70; ++c) top += t.Cell(c, 6).character;
  for (int c = 10; c <= 70; ++c) bottom += t.Cell(c, 17).character;
  EXPECT_EQ(top, U"┌" + edge + U"┐") << what;
  EXPECT_EQ(bottom, U"└" + edge + U"┘") << what;
  for (int row = 7; row <= 16; ++row) {
    EXPECT_EQ(t.Cell(10, row).character, U'│') << what << row;
    EXPECT_EQ(t.Cell(70, row).character, U'│') << what << row;
    EXPECT_EQ(t.Cell(9, row).character, U' ') << what << row;
    EXPECT_EQ(t.Cell(71, row).character, U' ') << what << row;
  }
  for (int row : {1, 2, 3, 5, 18, 25}) EXPECT_EQ(t.RowText(row), "") << what << row;
}

TEST(TerminalCopierStart, ColourScreen) {
  TempDir dir;
  dir.Write("DIRLIST", kDirList);
  TerminalOptions options = Options("copyorder", dir);
  TerminalSession t(options);
  WaitForMenu(t);
  ExpectLayout(t, std::string(20, ' ') + kTitle, "colour");
  // The title: blanks and initials light red, "Vr 1.0" light cyan, "by" white, the rest grey.
  ExpectSpans(t, 4,
              {{1, 21, 12},
               {22, 25, 7},
               {26, 26, 12},
               {27, 33, 7},
               {34, 41, 11},
               {42, 44, 15},
               {45, 45, 12},
               {46, 49, 7},
               {50, 50, 12},
               {51, 58, 7}},
              0, "title");
  // The rest of row 4 is the first clear's: white on the terminal's own background.
  ExpectSpans(t, 4, {{59, 80, 15}}, -1, "title row after the line");
  // The box in yellow, drawn before the background was set.
  ExpectSpans(t, 6, {{10, 70, 14}}, -1, "box top");
  ExpectSpans(t, 17, {{10, 70, 14}}, -1, "box bottom");
  for (int row = 7; row <= 16; ++row) ExpectSpans(t, row, {{10, 10, 14}, {70, 70, 14}}, -1, "box");
  // The menu: digits light blue, brackets light red, choices white, the question mark yellow.
  EXPECT_EQ(Text(t, 8), "1] By File  2] By Input?");
  ExpectSpans(t, 8,
              {{12, 12, 9},
               {13, 14, 12},
               {15, 23, 15},
               {24, 24, 9},
               {25, 26, 12},
               {27, 34, 15},
               {35, 36, 14}},
              0, "menu");
  // The work window: cleared in light blue on black; the box's inner margin stays as it was.
  ExpectSpans(t, 8, {{37, 68, 9}}, 0, "work window");
  for (int row = 9; row <= 15; ++row) ExpectSpans(t, row, {{12, 68, 9}}, 0, "work window");
  ExpectSpans(t, 12, {{11, 11, 15}, {69, 69, 15}}, -1, "inside the box, outside the window");
  ExpectSpans(t, 16, {{11, 69, 15}}, -1, "inside the box, below the window");
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_EQ(t.CursorShape(), 2);
  // The answer echoes in light green.
  t.Type("1");
  ASSERT_TRUE(t.WaitForCursor(kMenuEnd + 1, 8));
  EXPECT_EQ(t.Cell(kMenuEnd, 8).character, U'1');
  EXPECT_EQ(t.Cell(kMenuEnd, 8).foreground, 10);
  EXPECT_EQ(t.Cell(kMenuEnd, 8).background, 0);
  t.Type("\r");
  t.Type("\x03");  // order entry follows the menu: Ctrl-Break ends the run there
  EXPECT_EQ(t.WaitExit(), 255);
  EXPECT_TRUE(t.ModesCanonical());
  EXPECT_EQ(Text(t, 6, 10, 10), "┌") << "the screen stays after the end";
}

TEST(TerminalCopierStart, BlackAndWhite) {
  const struct {
    std::vector<std::string> args;
    bool mono;
    const char* no_color = nullptr;  // NO_COLOR's value, when set
  } cases[] = {
      {{"mono"}, true},
      {{"Mono"}, true},
      {{"MONO"}, true},
      {{"MONOCHROME"}, true},
      {{"monochrome", "x"}, true},
      {{"MON"}, false},
      {{"XMONO"}, false},
      {{}, false},
      {{""}, false},
      {{" MONO"}, false},
      // The user's wish for no colours is MONO; set but empty it is no wish.
      {{}, true, "1"},
      {{"MON"}, true, "yes"},
      {{}, false, ""},
  };
  TempDir dir;
  dir.Write("DIRLIST", kDirList);
  for (const auto& c : cases) {
    std::string what = c.args.empty() ? "(none)" : "\"" + c.args[0] + "\"";
    if (c.no_color != nullptr) what += std::string(" NO_COLOR=") + c.no_color;
    TerminalOptions options = Options("copyorder", dir, c.args);
    if (c.no_color != nullptr) options.env["NO_COLOR"] = c.no_color;
    TerminalSession t(options);
    WaitForMenu(t);
    ExpectLayout(t, std::string(20, ' ') + kTitle, what);
    if (!c.mono) {
      EXPECT_EQ(t.Cell(21, 4).foreground, 12) << what;
      continue;
    }
    // Every piece white: title and menu on black, the box on the terminal's own background.
    ExpectSpans(t, 4, {{1, 58, 15}}, 0, what);
    ExpectSpans(t, 4, {{59, 80, 15}}, -1, what);
    ExpectSpans(t, 6, {{10, 70, 15}}, -1, what);
    ExpectSpans(t, 17, {{10, 70, 15}}, -1, what);
    for (int row = 7; row <= 16; ++row) {
      ExpectSpans(t, row, {{10, 10, 15}, {70, 70, 15}}, -1, what);
    }
    for (int row = 8; row <= 15; ++row) ExpectSpans(t, row, {{12, 68, 15}}, 0, what);
    t.Type("x");
    ASSERT_TRUE(t.WaitForCursor(kMenuEnd + 1, 8));
    EXPECT_EQ(t.Cell(kMenuEnd, 8).foreground, 15) << what;
  }
}

TEST(TerminalCopierStart, LargerTerminalKeepsTheRestAsItWas) {
  TempDir dir;
  dir.Write("DIRLIST", kDirList);
  std::string dots;
  for (int row = 1; row <= 30; ++row) {
    dots += std::string(100, '.');
    if (row < 30) dots += "\r\n";
  }
  TerminalOptions options = Options("copyorder", dir);
  options.columns = 100;
  options.rows = 30;
  options.shown_before = dots + "\x1b[30;1H";
  TerminalSession t(options);
  WaitForMenu(t);
  EXPECT_EQ(Text(t, 4, 1, 80), std::string(20, ' ') + kTitle);
  EXPECT_EQ(Text(t, 8), "1] By File  2] By Input?");
  EXPECT_EQ(Text(t, 6, 69, 70), "─┐");
  for (int row : {1, 4, 12, 25}) EXPECT_EQ(Text(t, row, 81, 100), std::string(20, '.')) << row;
  for (int row : {26, 30}) EXPECT_EQ(Text(t, row, 1, 100), std::string(100, '.')) << row;
  t.Type("\r");
  t.Type("\x03");  // order entry follows the menu: Ctrl-Break ends the run there
  EXPECT_EQ(t.WaitExit(), 255);
}

TEST(TerminalCopierStart, GrowingTerminalShowsTheWholeScreen) {
  TempDir dir;
  dir.Write("DIRLIST", kDirList);
  TerminalOptions options = Options("copyorder", dir);
  options.columns = 40;
  options.rows = 10;
  TerminalSession t(options);
  ASSERT_TRUE(t.WaitForCursor(kMenuEnd, 8));
  EXPECT_EQ(t.RowText(8), "         │ 1] By File  2] By Input?")
      << "no right edge: it is past column 40";
  t.Resize(80, 25);
  // Shown at the new size at once, while the menu waits for its answer.
  ASSERT_TRUE(t.WaitUntil([&] { return t.Cell(70, 17).character == U'┘'; }));
  ExpectLayout(t, std::string(20, ' ') + kTitle, "after growing");
  EXPECT_EQ(t.CursorColumn(), kMenuEnd);
  EXPECT_EQ(t.CursorRow(), 8);
  t.Type("x");
  ASSERT_TRUE(t.WaitForText("By Input? x", 8));
  t.Type("\r");
  t.Type("\x03");  // order entry follows the menu: Ctrl-Break ends the run there
  EXPECT_EQ(t.WaitExit(), 255);
}

TEST(TerminalCopierStart, SpecialEditionMark) {
  TempDir dir;  // this edition reads no directory list
  TerminalOptions options = Options("copyspcl", dir);
  TerminalSession t(options);
  WaitForMenu(t);
  ExpectSpans(t, 4, {{1, 2, 9}, {3, 10, 15}, {11, 21, 12}, {22, 25, 7}, {26, 26, 12}, {34, 41, 11}},
              0, "edition mark");
  ExpectLayout(t, " (Spcl Vr)" + std::string(10, ' ') + kTitle, "special edition");
}

TEST(TerminalCopierStart, MissingDirectoryListStopsBeforeAnythingIsDrawn) {
  TempDir dir;
  TerminalOptions options = Options("copyorder", dir);
  TerminalSession t(options);
  EXPECT_EQ(t.WaitExit(), 2);
  EXPECT_EQ(t.Output().find('\x1b'), std::string::npos) << "no screen control was sent";
  EXPECT_EQ(t.RowText(1).substr(0, 21), "Runtime error 002 at ");
  EXPECT_TRUE(t.ModesCanonical());
}

// The menu answer, with no terminal: standard input gives the line.
TEST(TerminalCopierStart, MenuAnswers) {
  const struct {
    std::string input;
    std::string chosen;
  } cases[] = {{"1\n", "file"},      {"1\r\n", "file"},  {"1 \n", "keyboard"}, {" 1\n", "keyboard"},
               {"01\n", "keyboard"}, {"\n", "keyboard"}, {"2\n", "keyboard"}};
  TempDir dir;
  dir.Write("DIRLIST", kDirList);
  for (const auto& c : cases) {
    RunSpec spec;
    spec.program = "copier_probe";
    spec.cwd = dir.path();
    spec.input = c.input + "\n";
    const RunResult r = testing_support::Run(spec);
    EXPECT_EQ(r.exit_code, 0) << c.input;
    EXPECT_NE(r.err.find("1] By File  2] By Input? \n" + c.chosen + "\n"), std::string::npos)
        << c.input << r.err;
  }
  // No keyboard at all: the end of the input is Ctrl-Break.
  RunSpec none;
  none.program = "copyorder";
  none.cwd = dir.path();
  none.close_stdin = true;
  const RunResult r = testing_support::Run(none);
  EXPECT_EQ(r.exit_code, 255);
  EXPECT_NE(r.err.find("1] By File  2] By Input? ^C\ncopyorder: read the keyboard: the keyboard "
                       "input ended ["),
            std::string::npos)
      << r.err;
}

TEST(TerminalCopierStart, TypingTheAnswer) {
  TempDir dir;
  dir.Write("DIRLIST", kDirList);
  const struct {
    const char* name;
    std::string keys;
    std::string chosen;
  } cases[] = {
      {"backspace", "12\x7f\r", "file"},
      {"arrow keys swallowed", "\x1b[D1\x1b[C\r", "file"},
      {"ESC typed is a character",
       "\x1b"
       "1\r",
       "keyboard"},
      {"backspace over everything",
       "1\x7f\x7f\x7f"
       "1\r",
       "file"},
  };
  for (const auto& c : cases) {
    TerminalOptions options = Options("copier_probe", dir);
    TerminalSession t(options);
    WaitForMenu(t);
    t.Type(c.keys);
    ASSERT_TRUE(t.WaitForText(c.chosen, 9)) << c.name << "\n" << t.ScreenText();
    EXPECT_EQ(Text(t, 9), c.chosen) << c.name;
    t.Type("\r");
    EXPECT_EQ(t.WaitExit(), 0) << c.name;
  }
}

TEST(TerminalCopierStart, EscapeTypedIsShownNotObeyed) {
  TempDir dir;
  dir.Write("DIRLIST", kDirList);
  TerminalOptions options = Options("copier_probe", dir);
  TerminalSession t(options);
  WaitForMenu(t);
  t.Type(
      "\x1b"
      "c[2J");
  ASSERT_TRUE(t.WaitForCursor(kMenuEnd + 5, 8));
  EXPECT_EQ(Text(t, 8), "1] By File  2] By Input? \u2190c[2J");
  ExpectLayout(t, std::string(20, ' ') + kTitle, "after an ESC");
  t.Type("\r");
  ASSERT_TRUE(t.WaitForText("keyboard", 9));
  t.Type("\r");
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST(TerminalCopierStart, AnswerOfAtMost126Characters) {
  TempDir dir;
  dir.Write("DIRLIST", kDirList);
  TerminalOptions options = Options("copier_probe", dir);
  TerminalSession t(options);
  WaitForMenu(t);
  t.Type(std::string(126, 'x') + "yz");
  // 32 on the menu's row, 57 on the next, 37 on the third: all inside the work window.
  ASSERT_TRUE(t.WaitForCursor(12 + 37, 10));
  ASSERT_TRUE(t.WaitUntilWaitingForKey());
  EXPECT_EQ(Text(t, 8), "1] By File  2] By Input? " + std::string(32, 'x'));
  EXPECT_EQ(Text(t, 9), std::string(57, 'x'));
  EXPECT_EQ(Text(t, 10), std::string(37, 'x'));
  EXPECT_EQ(t.Cell(49, 10).character, U' ') << "y and z were not taken";
  t.Type("\r");
  ASSERT_TRUE(t.WaitForText("keyboard", 11));
  t.Type("\r");
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST(TerminalCopierStart, RedrawStartsOneColumnFurtherLeftWithoutTheMenu) {
  TempDir dir;
  dir.Write("DIRLIST", kDirList);
  TerminalOptions options = Options("copier_probe", dir, {"", "redraw"});
  TerminalSession t(options);
  WaitForMenu(t);
  t.Type("1\r");
  ASSERT_TRUE(t.WaitForText("Tarn", 4));
  ASSERT_TRUE(t.WaitForCursor(12, 8));
  ASSERT_TRUE(t.WaitUntilWaitingForKey());
  ExpectLayout(t, std::string(19, ' ') + kTitle, "redraw");
  ExpectSpans(t, 4, {{1, 20, 12}, {21, 24, 7}, {25, 25, 12}}, 0, "redraw");
  for (int row = 8; row <= 15; ++row) {
    EXPECT_EQ(Text(t, row, 10, 70), "│" + std::string(59, ' ') + "│") << row;
    ExpectSpans(t, row, {{12, 68, 9}}, 0, "work window after the redraw");
  }
  EXPECT_EQ(t.ScreenText().find("By File"), std::string::npos);
  t.Type("\r");
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST(TerminalCopierStart, CtrlCAtTheMenu) {
  TempDir dir;
  dir.Write("DIRLIST", kDirList);
  TerminalOptions options = Options("copyorder", dir);
  TerminalSession t(options);
  WaitForMenu(t);
  t.Type("1");
  ASSERT_TRUE(t.WaitForCursor(kMenuEnd + 1, 8));
  t.Type("\x03");
  EXPECT_EQ(t.WaitExit(), 255);
  EXPECT_EQ(Text(t, 8), "1] By File  2] By Input? 1^C");
  EXPECT_EQ(t.CursorColumn(), 12);
  EXPECT_EQ(t.CursorRow(), 9);
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_TRUE(t.ModesCanonical());
}

}  // namespace
