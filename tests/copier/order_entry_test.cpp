// Order entry: the order file's name asked until it names a readable file, its name, number
// and marker lines, the order typed at the keyboard with its directory numbers, numbers that
// are no numbers, an order read from standard input, and the size of the order table. On a
// pseudo-terminal where what the operator sees is tested, without one elsewhere.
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
  // Asked again in the same place, the old answer gone: what is typed is all the field holds
  // (typed over the old text it would read "boardh.txt").
  ASSERT_TRUE(t.WaitForCursor(12 + 11, 8)) << t.ScreenText();
  t.Type("board");  // a directory
  ASSERT_TRUE(t.WaitForCursor(12 + 16, 8)) << t.ScreenText();
  EXPECT_EQ(WindowText(t, 8), "File name: board");
  EXPECT_EQ(WindowText(t, 9), "");
  ExpectSpans(t, 8, {{12, 22, 12}}, "question");
  t.Type("\r");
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
  EXPECT_EQ(Desk::Files(desk.floppy_a()),
            (std::map<std::string, std::string>{{"NEWGAME.ZIP", Desk::Content("NEWGAME.ZIP")}}));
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
TEST(OrderFile, ANumberThatIsNoNumberStopsBeforeAnythingIsCopied) {
  for (const std::string bad : {"12a", "abc", "1.5"}) {
    Desk desk;
    desk.Write("files.lst", "an old list\r\n");
    desk.Write("order.txt", Order({"GAME.ZIP", "12", "README.TXT", bad}));
    const Outcome r = desk.Run("1\norder.txt\nA:\n");
    EXPECT_EQ(r.run.exit_code, 106) << bad;
    EXPECT_EQ(r.run.out.substr(0, 21), "Runtime error 106 at ") << bad;
    EXPECT_EQ(r.list, "an old list\r\n") << bad;
    EXPECT_TRUE(r.floppy_a.empty()) << bad;
    EXPECT_EQ(r.use, std::nullopt) << bad;
    EXPECT_EQ(r.log, std::nullopt) << bad;
  }
}

// On the terminal the stop's message is on the screen.
TEST(OrderEntry, ANumberThatIsNoNumberIsToldOnTheScreen) {
  Desk desk;
  desk.Write("order.txt", Order({"GAME.ZIP", "12a"}));
  Copier copier(desk);
  ASSERT_TRUE(copier.Menu("1"));
  ASSERT_TRUE(copier.FileName("order.txt"));
  EXPECT_EQ(copier.End(), 106);
  EXPECT_NE(copier.Screen().find("Runtime error 106 at "), std::string::npos) << copier.Screen();
}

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

// The order typed at the terminal as its file, ended by a Ctrl-Z (or Ctrl-D) line as on DOS:
// the Enter after ^Z is that line's, as it is from a pipe, never an empty floppy answer.
TEST(OrderEntry, AnOrderTypedAtTheTerminalEndsWithItsCtrlZLine) {
  const struct {
    const char* program;
    const char* directory;  // the order's second line
    const char* end_key;
  } cases[] = {
      {"copyorder", "1", "\x1a"}, {"copyorder", "1", "\x04"}, {"copyspcl", "N:\\1\\", "\x1a"}};
  for (const auto& c : cases) {
    const std::string what = std::string(c.program) + (c.end_key[0] == 0x1a ? " ^Z" : " ^D");
    Desk desk;
    Copier copier(desk, c.program);
    ASSERT_TRUE(copier.Menu("1")) << what;
    ASSERT_TRUE(copier.FileName("")) << what;
    copier.Type(std::string("ARCHIVR.ZIP\r") + c.directory + "\r" + c.end_key);
    const auto shown = [&] { return copier.Screen().find("^Z") != std::string::npos; };
    ASSERT_TRUE(copier.t().WaitUntil(shown)) << what << "\n" << copier.Screen();
    copier.Type("\r");
    ASSERT_TRUE(copier.Floppy("A:")) << what;
    EXPECT_EQ(copier.End(), 0) << what << "\n" << copier.Screen();
    EXPECT_EQ(desk.Read("files.lst"), ListFile({kRule, Line("ARCHIVR.ZIP", c.directory, 1), kRule}))
        << what;
    EXPECT_EQ(desk.Read("USE.TXT"), kCopied) << what;
    EXPECT_EQ(Desk::Files(desk.floppy_a()).count("ARCHIVR.ZIP"), 1u) << what;
  }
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

TEST(OrderFile, EachEntryIsEchoedOnThreeLines) {
  Desk desk;
  desk.Write("order.txt", Order({"GAME.ZIP", "12", "DISK", "X", "50"}));
  const Outcome r = desk.Run("1\norder.txt\nA:\nA:\n");
  EXPECT_NE(r.run.err.find("Path->: N:\\12\\\nDirectory: 12\nFile Name: GAME.ZIP\n"),
            std::string::npos)
      << r.run.err;
  EXPECT_NE(r.run.err.find("Path->: \nDirectory: 50\nFile Name: X\n"), std::string::npos)
      << "a number the list does not name shows no path";
  EXPECT_EQ(Count(r.run.err, "Path->: "), 2u) << "no echo for a marker";
}

TEST(OrderFile, TheQuestionComesBackUntilAFileIsNamed) {
  Desk desk;
  desk.Write("order.txt", Order({"GAME.ZIP", "12"}));
  desk.Write("sub/.keep", "");
  const Outcome r = desk.Run("1\nmissing.txt\nsub\norder.txt\nA:\n");
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_EQ(Count(r.run.err, "File name: "), 3u) << r.run.err;
  EXPECT_EQ(r.floppy_a.at("GAME.ZIP"), Desk::Content("GAME.ZIP"));
}

// Every answer ends in CR LF, as from a script written on DOS: the LF after the empty file
// name is that answer's, not the order's first line.
TEST(OrderFile, AnOrderOnStandardInputAfterAnAnswerEndedByCrLf) {
  Desk desk;
  const Outcome r = desk.Run("1\r\n\r\nGAME.ZIP\r\n12\r\n\x1a\r\nA:\r\n");
  EXPECT_EQ(r.run.exit_code, 0) << r.run.out << r.run.err;
  EXPECT_EQ(r.list, ListFile({kRule, Line("GAME.ZIP", "12", 1), kRule}));
  EXPECT_EQ(r.floppy_a.at("GAME.ZIP"), Desk::Content("GAME.ZIP"));
}

TEST(Keyboard, NamesDirectoriesMarkersAndDone) {
  const struct {
    const char* what;
    std::string typed;
    std::vector<std::string> list;
    std::size_t directory_questions;
  } cases[] = {
      {"0, 97 and -3 are asked again; 3 files gives 3",
       "GAME.ZIP\n0\n97\n-3\n12\nREADME.TXT\n3 files\nDONE\nA:\n",
       {kRule, Line("GAME.ZIP", "12", 1), Line("README.TXT", "3", 1), kRule},
       5},
      {"1 and 96 are taken",
       "ARCHIVR.ZIP\n1\nNEWGAME.ZIP\n96\nDONE\nA:\n",
       {kRule, Line("ARCHIVR.ZIP", "1", 1), Line("NEWGAME.ZIP", "96", 1), kRule},
       2},
      {"a blank line before the number is passed over",
       "ARCHIVR.ZIP\n\n  1\nDONE\nA:\n",
       {kRule, Line("ARCHIVR.ZIP", "1", 1), kRule},
       1},
      {"done in small letters neither adds nor ends",
       "done\nDone\nARCHIVR.ZIP\n1\nDONE\nA:\n",
       {kRule, Line("ARCHIVR.ZIP", "1", 1), kRule},
       1},
      {"disk twice gives two markers",
       "disk\nDISK\nDONE\nA:\nA:\nA:\n",
       {kRule, kRule, kRule, kRule},
       0},
      {"a typed name keeps 15 characters",
       "ABCDEFGHIJKLMNOPQ\n12\nDONE\nA:\n",
       {kRule, Line("ABCDEFGHIJKLMNO", "12", 1), kRule},
       1},
  };
  for (const auto& c : cases) {
    Desk desk;
    desk.Write("board/N/12/ABCDEFGHIJKLMNO", "fifteen");
    const Outcome r = desk.Run("2\n" + c.typed);
    EXPECT_EQ(r.run.exit_code, 0) << c.what << "\n" << r.run.err;
    EXPECT_EQ(r.list, ListFile(c.list)) << c.what;
    EXPECT_EQ(Count(r.run.err, "Directory #: "), c.directory_questions) << c.what;
  }
}

TEST(Keyboard, HeadingAndEcho) {
  Desk desk;
  const Outcome r = desk.Run("\nGAME.ZIP\n12\nDONE\nA:\n");
  EXPECT_NE(r.run.err.find("Enter \"DONE\" when finished entering files\n\nFile Name: "),
            std::string::npos)
      << r.run.err;
  EXPECT_NE(r.run.err.find("Drive/Path: N:\\12\\\nDirectory: 12\nFile Name: GAME.ZIP\n"),
            std::string::npos)
      << r.run.err;
}

// At "Directory #: " a typo, or a number that does not fit, is asked again like 0 or 97: the
// order typed so far is not lost, and no number wraps round to another directory (65548,
// -65524 and 4294967308 would each be 12, where GAME.ZIP is).
TEST(Keyboard, ANumberThatIsNoneOrDoesNotFitIsAskedAgain) {
  for (const std::string typed :
       {"abc", "12a", "65548", "-65524", "4294967308", "99999999999999999999999", "97", "0"}) {
    Desk desk;
    const Outcome r = desk.Run("2\nREADME.TXT\n3\nGAME.ZIP\n" + typed + "\n3\nDONE\nA:\n");
    EXPECT_EQ(r.run.exit_code, 0) << typed << "\n" << r.run.err << r.run.out;
    EXPECT_EQ(Count(r.run.err, "Directory #: "), 3u) << typed << "\n" << r.run.err;
    EXPECT_EQ(r.list, ListFile({kRule, Line("README.TXT", "3", 1), kRule})) << typed;
    EXPECT_EQ(r.log, "N:\\3\\GAME.ZIP not found!\r\n") << typed;
    EXPECT_EQ(r.floppy_a.count("GAME.ZIP"), 0u) << typed;
  }
}

// The order table holds 3000 entries in the standard edition, 1000 in the special one, the
// leading marker counted, from an order file as from the keyboard: a longer order is refused
// before anything is written, and an old files.lst stays.
struct BoundCase {
  std::string what;
  std::string program;
  std::string keyboard;
  std::string order_file;           // order.txt; "" when the order is typed
  std::string bound;                // the number the refusal names
  std::optional<std::string> list;  // files.lst after a run that is taken; none: refused
  std::optional<std::string> log;   // KOPALO.TXT after a run that is taken
};
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.what; }

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::vector<BoundCase> BoundCases() {
  const std::string by_file = "1\norder.txt\nA:\n";
  const std::string names = Repeated("NOSUCH.ZIP\r\n12\r\n", 2998) + "GAME.ZIP\r\n12\r\n";
  const std::string special_names =
      Repeated("NOSUCH.ZIP\r\nD:\\EXTRA\\\r\n", 998) + "EXTRA.ZIP\r\nD:\\EXTRA\\\r\n";
  const std::string typed_names = Repeated("NOSUCH.ZIP\n12\n", 2999);
  const std::string typed_markers = Repeated("DISK\n", 2999);
  const auto refused = std::nullopt;
  return {
      {"order_file_of_2999_names", "copyorder", by_file, names, "3000",
       ListFile({kRule, Line("GAME.ZIP", "12", 1), kRule}),
       Repeated("N:\\12\\NOSUCH.ZIP not found!\r\n", 2998)},
      {"order_file_with_a_marker_more", "copyorder", by_file, names + "DISK\r\n", "3000", refused,
       refused},
      {"typed_order_of_2999_names", "copyorder", "2\n" + typed_names + "DONE\nA:\n", "", "3000",
       ListFile({kRule, kRule}), Repeated("N:\\12\\NOSUCH.ZIP not found!\r\n", 2999)},
      {"typed_order_of_3000_names", "copyorder", "2\n" + typed_names + "NOSUCH.ZIP\n12\nDONE\nA:\n",
       "", "3000", refused, refused},
      {"typed_order_of_2999_markers", "copyorder",
       "2\n" + typed_markers + "DONE\n" + Repeated("A:\n", 3000), "", "3000",
       ListFile(std::vector<std::string>(3001, kRule)), std::nullopt},
      {"typed_order_of_3000_markers", "copyorder",
       "2\n" + typed_markers + "DISK\nDONE\n" + Repeated("A:\n", 3001), "", "3000", refused,
       refused},
      {"special_order_file_of_999_names", "copyspcl", by_file, special_names, "1000",
       ListFile({kRule, Line("EXTRA.ZIP", "D:\\EXTRA\\", 1), kRule}),
       Repeated("D:\\EXTRA\\NOSUCH.ZIP not found!\r\n", 998)},
      {"special_order_file_with_a_marker_more", "copyspcl", by_file, special_names + "DISK\r\n",
       "1000", refused, refused},
  };
}

class OrderTableBound : public testing::TestWithParam<BoundCase> {};

TEST_P(OrderTableBound, TakenUpToItsBoundAndRefusedPastIt) {
  const BoundCase& c = GetParam();
  Desk desk;
  desk.Write("files.lst", "an old list\r\n");
  if (!c.order_file.empty()) desk.Write("order.txt", c.order_file);
  const Outcome r = desk.Run(c.keyboard, c.program);
  const std::string& err = r.run.err;
  const std::string err_end = err.substr(err.size() > 300 ? err.size() - 300 : 0);
  if (c.list) {
    EXPECT_EQ(r.run.exit_code, 0) << err_end;
    EXPECT_EQ(r.list, c.list);
    EXPECT_EQ(r.log, c.log);
  } else {
    EXPECT_EQ(r.run.exit_code, 1) << err_end;
    EXPECT_NE(err.find("can not have more than " + c.bound + " entries"), std::string::npos)
        << err_end;
    EXPECT_EQ(r.list, "an old list\r\n");
    EXPECT_EQ(r.log, std::nullopt);
    EXPECT_EQ(r.use, std::nullopt);
    EXPECT_TRUE(r.floppy_a.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(OrderEntry, OrderTableBound, testing::ValuesIn(BoundCases()),
                         testing_support::CaseName<BoundCase>);

}  // namespace
}  // namespace copier_test
