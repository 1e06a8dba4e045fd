// Order entry as the operator meets it: the order file's name asked until it names a readable
// file, the order typed at the keyboard with its directory numbers, numbers that are no
// numbers, an order read from standard input, and the size of the order table.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "case_name.hpp"
#include "copier_desk.hpp"

namespace copier_test {
namespace {

using testing_support::ScreenReplay;

const std::string kCopied = "        1 file(s) copied\r\n";

TEST(OrderEntry, FileNameAskedAgainInThePlaceUntilAFileIsNamed) {
  Desk desk;
  // Read-only, as an order file handed over often is: still a file to read.
  ::chmod(desk.dir().Write("order.txt", Order({"GAME.ZIP", "12"})).c_str(), 0444);
  Copier copier(desk);
  TerminalSession& t = copier.t();
  ASSERT_TRUE(copier.Menu("1"));
  ASSERT_TRUE(copier.FileName("nosuch.txt"));
  ASSERT_TRUE(copier.FileName("board"));  // a directory
  // Written again over the old answer; the window is not cleared in between.
  EXPECT_EQ(WindowText(t, 8), "File name: boardh.txt");
  EXPECT_EQ(WindowText(t, 9), "");
  ExpectSpans(t, 8, {{12, 22, 12}}, "question");
  ASSERT_TRUE(copier.FileName("ORDER.TXT"));  // letter case does not matter
  ASSERT_TRUE(copier.Floppy("A:"));
  EXPECT_EQ(copier.End(), 0);
  EXPECT_EQ(desk.Read("files.lst"),
            ListFile({kRule, "GAME.ZIP             [Dir 12]  is on disk #1", kRule}));
  // The order file's echo: path, number and name, in light green, one line each.
  ScreenReplay r(t.Output());
  ASSERT_TRUE(r.AdvanceToText("File Name: GAME.ZIP", 11));
  EXPECT_NE(r.RowText(9).find("Path->: N:\\12\\"), std::string::npos) << r.RowText(9);
  EXPECT_NE(r.RowText(10).find("Directory: 12"), std::string::npos) << r.RowText(10);
  EXPECT_EQ(r.Cell(12, 9).foreground, 10);
  EXPECT_EQ(r.Cell(12, 11).foreground, 10);
  EXPECT_EQ(r.Cell(30, 11).foreground, 10);
}

// The keyboard: a directory number asked again until it is 1 to 96, two markers in a row,
// "done" in small letters adding nothing, "DONE" ending the order.
TEST(OrderEntry, TypedOrder) {
  Desk desk;
  Copier copier(desk);
  TerminalSession& t = copier.t();
  ASSERT_TRUE(copier.Menu("2"));
  ASSERT_TRUE(t.WaitForText("when finished entering files", 8));
  EXPECT_EQ(WindowText(t, 8), "Enter \"DONE\" when finished entering files");
  ExpectSpans(t, 8, {{12, 18, 15}, {19, 22, 12}, {23, 52, 15}}, "heading");
  ASSERT_TRUE(copier.Name("NewGame.zip"));
  ExpectSpans(t, 10, {{12, 22, 12}, {23, 33, 10}}, "name");
  for (const char* number : {"0", "97", "-3"}) ASSERT_TRUE(copier.Ask("Directory #: ", number));
  // Asked again each time on a line of its own.
  EXPECT_EQ(WindowText(t, 11), "Directory #: 0");
  EXPECT_EQ(WindowText(t, 13), "Directory #: -3");
  ExpectSpans(t, 13, {{12, 24, 9}, {25, 26, 10}}, "number");
  ASSERT_TRUE(copier.Ask("Directory #: ", "96"));
  ASSERT_TRUE(copier.Name("disk"));
  ASSERT_TRUE(copier.Name("Disk"));
  ASSERT_TRUE(copier.Name("done"));
  ASSERT_TRUE(copier.Name("game.zip"));
  ASSERT_TRUE(copier.Ask("Directory #: ", "12 files"));
  ASSERT_TRUE(copier.Name("ARCHIVR.ZIP"));
  ASSERT_TRUE(copier.Ask("Directory #: ", "1"));
  ASSERT_TRUE(copier.Name("X.ZIP"));
  ASSERT_TRUE(copier.Ask("Directory #: ", "5"));
  ASSERT_TRUE(copier.Name("DONE"));
  ASSERT_TRUE(copier.Floppy("A:"));
  ASSERT_TRUE(copier.Floppy("A:"));
  ASSERT_TRUE(copier.Floppy("B:"));
  EXPECT_EQ(copier.End(), 0) << copier.Screen();
  EXPECT_EQ(desk.Read("files.lst"),
            ListFile({kRule, "NEWGAME.ZIP          [Dir 96]  is on disk #1", kRule, kRule,
                      "GAME.ZIP             [Dir 12]  is on disk #3",
                      "ARCHIVR.ZIP          [Dir 1]  is on disk #3", kRule}));
  EXPECT_EQ(Desk::Files(desk.floppy_a()), (std::map<std::string, std::string>{
                                              {"NEWGAME.ZIP", Desk::Content("NEWGAME.ZIP")}}));
  EXPECT_EQ(Desk::Files(desk.floppy_b()),
            (std::map<std::string, std::string>{{"GAME.ZIP", Desk::Content("GAME.ZIP")},
                                                {"ARCHIVR.ZIP", Desk::Content("ARCHIVR.ZIP")}}));
  EXPECT_EQ(desk.Read("KOPALO.TXT"), "P:\\5\\X.ZIP not found!\r\n");

  // The echo of an entry: three lines, labels light blue, values yellow.
  ScreenReplay r(t.Output());
  int name_row = 0;
  ASSERT_TRUE(r.AdvanceUntil([&] {
    // The echo's last line, not the question the name was typed at.
    for (int row = 10; row <= 15; ++row)
      if (WindowText(r, row) == "File Name: NewGame.zip" &&
          WindowText(r, row - 2).rfind("Drive/Path: ", 0) == 0)
        name_row = row;
    return name_row > 0;
  }));
  EXPECT_EQ(WindowText(r, name_row - 2), "Drive/Path: N:\\UP\\");
  EXPECT_EQ(WindowText(r, name_row - 1), "Directory: 96");
  for (int column = 12; column <= 23; ++column)
    EXPECT_EQ(r.Cell(column, name_row - 2).foreground, 9) << column;
  for (int column = 24; column <= 29; ++column)
    EXPECT_EQ(r.Cell(column, name_row - 2).foreground, 14) << column;
  for (int column = 12; column <= 22; ++column)
    EXPECT_EQ(r.Cell(column, name_row - 1).foreground, 9) << column;
  for (int column = 23; column <= 24; ++column)
    EXPECT_EQ(r.Cell(column, name_row - 1).foreground, 14) << column;
  for (int column = 23; column <= 33; ++column)
    EXPECT_EQ(r.Cell(column, name_row).foreground, 14) << column;
  // Then the window is cleared and the next name is asked at its top, without the heading.
  ASSERT_TRUE(r.AdvanceUntil([&] { return WindowText(r, 8) == "File Name:"; }));
  EXPECT_EQ(WindowText(r, 9), "");
}

// A number line of an order file that is no number stops the run before anything is copied;
// an old files.lst stays. (Typed at "Directory #: ", it is asked again.)
struct BadNumberCase {
  const char* what;
  std::vector<std::string> lines;  // order file lines
};
void PrintTo(const BadNumberCase& c, std::ostream* os) { *os << c.what; }

class BadNumberTest : public testing::TestWithParam<BadNumberCase> {};

TEST_P(BadNumberTest, StopsWithInvalidNumericFormat) {
  const BadNumberCase& c = GetParam();
  Desk desk;
  desk.Write("files.lst", "an old list\r\n");
  Copier copier(desk);
  desk.Write("order.txt", Order(c.lines));
  ASSERT_TRUE(copier.Menu("1"));
  ASSERT_TRUE(copier.FileName("order.txt"));
  EXPECT_EQ(copier.End(), 106);
  EXPECT_NE(copier.Screen().find("Runtime error 106 at "), std::string::npos) << copier.Screen();
  EXPECT_EQ(desk.Read("files.lst"), "an old list\r\n");
  EXPECT_TRUE(Desk::Files(desk.floppy_a()).empty());
  EXPECT_FALSE(desk.dir().Exists("USE.TXT"));
  EXPECT_FALSE(desk.dir().Exists("KOPALO.TXT"));
}

const BadNumberCase kBadNumbers[] = {
    {"digits then a letter in the order file", {"GAME.ZIP", "12a"}},
    {"letters after a good entry", {"GAME.ZIP", "12", "TERMPROG.ZIP", "abc"}},
};
INSTANTIATE_TEST_SUITE_P(OrderEntry, BadNumberTest, testing::ValuesIn(kBadNumbers),
                         testing_support::CaseName<BadNumberCase>);

// "copyorder < order.txt" at a terminal: the empty name reads the order from standard
// input, the floppy is still asked on the terminal.
TEST(OrderEntry, OrderFromStandardInputAtATerminal) {
  Desk desk;
  desk.Write("order.txt", Order({"GAME.ZIP", "12", "TERMPROG.ZIP", "12"}));
  Copier copier(desk, "copyorder", {}, (desk.path() / "order.txt").string());
  ASSERT_TRUE(copier.Menu("1"));
  ASSERT_TRUE(copier.FileName(""));
  ASSERT_TRUE(copier.Floppy("A:"));
  EXPECT_EQ(copier.End(), 0) << copier.Screen();
  EXPECT_EQ(desk.Read("files.lst"),
            ListFile({kRule, "GAME.ZIP             [Dir 12]  is on disk #1",
                      "TERMPROG.ZIP         [Dir 12]  is on disk #1", kRule}));
  EXPECT_EQ(Desk::Files(desk.floppy_a()).size(), 2u);
}

// With no terminal the keyboard is standard input too: the order ends at its Ctrl-Z line
// and the answers after it are still the keyboard's.
TEST(OrderEntry, OrderFromStandardInputWithoutATerminal) {
  Desk desk;
  const testing_support::RunResult r =
      testing_support::Run(desk.PlainRun("1\n\nGAME.ZIP\r\n12\r\n\x1a\r\nA:\n"));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(desk.Read("files.lst"),
            ListFile({kRule, "GAME.ZIP             [Dir 12]  is on disk #1", kRule}));
  EXPECT_NE(r.err.find("Enter Drive&Path to copy to: \n"), std::string::npos) << r.err;
  EXPECT_EQ(desk.Read("USE.TXT"), kCopied);
}

// The order table holds 3000 entries, the leading marker counted: a longer order is refused
// before anything is written.
TEST(OrderEntry, TableBound) {
  std::vector<std::string> lines;
  for (int i = 0; i < 2998; ++i) {
    lines.push_back("NOSUCH.ZIP");
    lines.push_back("12");
  }
  lines.push_back("GAME.ZIP");
  lines.push_back("12");
  {
    Desk desk;
    desk.Write("order.txt", Order(lines));
    Copier copier(desk);
    ASSERT_TRUE(copier.Menu("1"));
    ASSERT_TRUE(copier.FileName("order.txt"));
    ASSERT_TRUE(copier.Floppy("A:"));
    EXPECT_EQ(copier.End(), 0) << copier.Screen();
    EXPECT_EQ(desk.Read("files.lst"),
              ListFile({kRule, "GAME.ZIP             [Dir 12]  is on disk #1", kRule}));
    std::string kopalo;
    for (int i = 0; i < 2998; ++i) kopalo += "N:\\12\\NOSUCH.ZIP not found!\r\n";
    EXPECT_EQ(desk.Read("KOPALO.TXT"), kopalo);
  }
  lines.push_back("DISK");
  {
    Desk desk;
    desk.Write("order.txt", Order(lines));
    desk.Write("files.lst", "an old list\r\n");
    Copier copier(desk);
    ASSERT_TRUE(copier.Menu("1"));
    ASSERT_TRUE(copier.FileName("order.txt"));
    EXPECT_EQ(copier.End(), 1) << copier.Screen();
    std::string window;
    for (int row = 8; row <= 15; ++row) window += WindowText(copier.t(), row) + "\n";
    EXPECT_NE(window.find("3000"), std::string::npos) << window;
    EXPECT_EQ(desk.Read("files.lst"), "an old list\r\n");
    EXPECT_FALSE(desk.dir().Exists("KOPALO.TXT"));
    EXPECT_FALSE(desk.dir().Exists("USE.TXT"));
  }
}

// The same bound for an order typed at the keyboard (here standard input, no terminal).
TEST(OrderEntry, TypedTableBound) {
  auto run = [](int files, bool over) {
    Desk desk;
    desk.Write("files.lst", "an old list\r\n");
    testing_support::RunSpec spec = desk.PlainRun("2\n");
    for (int i = 0; i < files; ++i) spec.input += "NOSUCH.ZIP\n12\n";
    spec.input += "DONE\nA:\n";
    const testing_support::RunResult r = testing_support::Run(spec);
    if (over) {
      EXPECT_EQ(r.exit_code, 1) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
      EXPECT_NE(r.err.find("3000"), std::string::npos);
      EXPECT_EQ(desk.Read("files.lst"), "an old list\r\n");
      EXPECT_FALSE(desk.dir().Exists("KOPALO.TXT"));
    } else {
      EXPECT_EQ(r.exit_code, 0) << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
      EXPECT_EQ(desk.Read("files.lst"), ListFile({kRule, kRule}));
      std::string kopalo;
      for (int i = 0; i < files; ++i) kopalo += "N:\\12\\NOSUCH.ZIP not found!\r\n";
      EXPECT_EQ(desk.Read("KOPALO.TXT"), kopalo);
    }
  };
  run(2999, false);
  run(3000, true);
}

}  // namespace
}  // namespace copier_test
