// checkorder over the fixture board and over lists of its own: what is searched, what is
// recorded, what is reported, what the screen shows.
#include <gtest/gtest.h>

#include "checker_board.hpp"

namespace checkers_test {
namespace {

// Runs checkorder on small boards of files and compares what it leaves behind: exit code, found
// list, report and standard error. Each SearchCase supplies an order, a board and the expected
// outcome; the Search test lays the files down, runs the program once and checks the results,
// while Screen derives the expected standard error from the same case. Two plain tests at the end
// cover names that hold control characters, the second of them for checkspecial too. Cases fill
// their fields by position, so a new field belongs at the end with a default, or the existing
// cases shift.
struct SearchCase {
  const char* what;
  std::string order;                 // the order file's bytes
  // Keys are paths under the board: the first part is a drive letter or "work", the directory the
  // checker runs in. "N/1/AB" is therefore N:\1\AB.
  Files board;                       // board files (the fixture list unless given)
  // Lines come in pairs, the name as the order spells it and then the directory number. A name
  // found in two directories takes two pairs.
  std::vector<std::string> found;    // the found list's lines
  // Kept order lines with no hit in any searched directory, in the sequence of the order and with
  // its spelling.
  std::vector<std::string> missing;  // the report's NOTE names
  // Keyed by directory number, with one F per order line found there. Two equal order lines that
  // both hit in directory 2 give {2, "FF"}; a searched directory without hits needs no entry.
  std::map<int, std::string> hits;   // the F's on each progress line
  // Leaving this out means the fixture's directories, while an explicit {} means that no directory
  // is searched. The two must not be confused when a case only wants to reach the closing field.
  std::vector<int> searched = kFixtureSearched;
  std::vector<std::string> closing = {};  // the closing screen's lines after the notes
};

// GoogleTest finds this overload by argument-dependent lookup and prints the description on a
// failure, instead of a dump of the struct's bytes.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.what; }

// Builds the whole of standard error in the order the program writes it: progress lines, the
// cleared screen, the notes, an empty line, then the closing lines. The test compares the complete
// text, so an extra or misplaced line fails it.
std::string Screen(const SearchCase& c) {
  std::string screen;
  // The count check comes first because at() throws for a directory that has no entry in hits.
  for (const int n : c.searched) screen += Progress(n, c.hits.count(n) ? c.hits.at(n) : "");
  screen = Cleared(screen);
  for (const auto& name : c.missing) screen += Note(name);
  screen += "\n";
  for (const auto& line : c.closing) screen += line + "\n";
  return screen;
}

class Search : public testing::TestWithParam<SearchCase> {};

TEST_P(Search, RecordsHitsAndReportsTheRest) {
  const SearchCase& c = GetParam();
  Files files = c.board;
  // emplace leaves an existing key alone, so a case that brings its own DIRLIST keeps it and the
  // others get the fixture's.
  files.emplace("R/ARLO/DIRLIST", FixtureDirList());
  files["work/order.txt"] = c.order;
  // The date is read before the run and again only if the report does not contain it, so that a
  // run crossing midnight is still compared with the right day.
  const std::string before = TodayLine();
  const Outcome outcome = RunChecker("checkorder", files);
  const std::string date =
      outcome.report && outcome.report->find(before) == std::string::npos ? TodayLine() : before;

  EXPECT_EQ(outcome.run.exit_code, 0) << outcome.run.out;
  EXPECT_EQ(outcome.run.out, "");
  // The comparison covers the whole file, so the sequence of the pairs counts too: directory by
  // directory, and by order line within each.
  EXPECT_EQ(outcome.found, Lines(c.found));
  EXPECT_EQ(outcome.report, Block(date, "ORDER.TXT FOUND.LST", c.missing));
  EXPECT_EQ(outcome.run.err, Screen(c));
  EXPECT_FALSE(outcome.export_left);
  EXPECT_EQ(outcome.work.at("order.txt"), c.order) << "the order file is only read";
}

// At 300 characters this is 45 longer than what is kept of a line. The case expects one note with
// 255 characters, so the cut-off 45 must not turn up as a name of their own.
const std::string kLong(300, 'A');

// In the first case spacegam.zip leads the order but is recorded second, because it lies in
// directory 2 and ARCHIVR.ZIP in 1. The cases with closing lines turn on the last number of the
// list: with 8-9, 10-11, 20, 30 and then 3, only directory 3 is searched, and the rest are named
// as 8-11, 20, 30, adjoining ranges being joined. Number 7 in that list is on drive ? and is named
// nowhere. CaseName supplies the test names, so each description should stay distinct.
INSTANTIATE_TEST_SUITE_P(
    Orders, Search,
    testing::Values(
        SearchCase{"hits by directory then order line, names matched case blind",
                   "spacegam.zip\r\nARCHIVR.ZIP\r\nnosuch.zip\r\nNewGame.Zip\r\n",
                   {{"N/1/ARCHIVR.ZIP", ""},
                    {"N/2/SPACEGAM.ZIP", ""},
                    {"N/UP/NEWGAME.ZIP", ""},
                    {"N/96/NOSUCH.ZIP", "directory 96 on N is UP"}},
                   {"ARCHIVR.ZIP", "1", "spacegam.zip", "2", "NewGame.Zip", "96"},
                   {"nosuch.zip"},
                   {{1, "F"}, {2, "F"}, {96, "F"}}},
        SearchCase{"a name in three directories gives three pairs and no note",
                   "GAME.ZIP\r\n",
                   {{"N/1/GAME.ZIP", ""}, {"P/105/game.zip", ""}, {"P/110/Game.Zip", ""}},
                   {"GAME.ZIP", "1", "GAME.ZIP", "105", "GAME.ZIP", "110"},
                   {},
                   {{1, "F"}, {105, "F"}, {110, "F"}}},
        SearchCase{"equal lines are looked up, recorded and reported each on its own",
                   "A.ZIP\r\nA.ZIP\r\nB.ZIP\r\nB.ZIP",
                   {{"N/2/A.ZIP", ""}},
                   {"A.ZIP", "2", "A.ZIP", "2"},
                   {"B.ZIP", "B.ZIP"},
                   {{2, "FF"}}},
        SearchCase{"lines of 0 to 2 characters are dropped and never reported",
                   "\r\nA\r\nAB\r\nABC\r\n",
                   {{"N/1/AB", ""}, {"N/1/A", ""}},
                   {},
                   {"ABC"},
                   {}},
        SearchCase{"blanks around a name are part of it",
                   " LEAD.ZIP\r\nTRAIL.ZIP \r\n",
                   {{"P/5/ LEAD.ZIP", ""}, {"P/5/TRAIL.ZIP", ""}},
                   {" LEAD.ZIP", "5"},
                   {"TRAIL.ZIP "},
                   {{5, "F"}}},
        SearchCase{
            "an empty order: every directory searched, everything found", "", {}, {}, {}, {}},
        SearchCase{"a long line is kept cut to 255 characters",
                   kLong + "\r\nB.ZIP\r\n",
                   {{"N/1/B.ZIP", ""}},
                   {"B.ZIP", "1"},
                   {std::string(255, 'A')},
                   {{1, "F"}}},
        SearchCase{"a directory on drive ?, an unnamed number: the current directory is not "
                   "searched",
                   "HERE.ZIP\r\nfiles.lst\r\n",
                   {{"work/HERE.ZIP", ""}, {"work/files.lst", ""}, {"work/?:/7/HERE.ZIP", ""}},
                   {},
                   {"HERE.ZIP", "files.lst"},
                   {}},
        SearchCase{"names that reach outside the directory are never looked up",
                   "..\\..\\work\\SECRET.TXT\r\n..\\2\\GAME.ZIP\r\nN:\\2\\GAME.ZIP\r\n"
                   "sub/GAME.ZIP\r\nC:GAME.ZIP\r\nGAME.ZIP\r\n",
                   {{"work/SECRET.TXT", ""},
                    {"N/2/GAME.ZIP", ""},
                    {"N/1/sub/GAME.ZIP", ""},
                    {"N/1/C:GAME.ZIP", ""}},
                   {"GAME.ZIP", "2"},
                   {"..\\..\\work\\SECRET.TXT", "..\\2\\GAME.ZIP", "N:\\2\\GAME.ZIP",
                    "sub/GAME.ZIP", "C:GAME.ZIP"},
                   {{2, "F"}}},
        SearchCase{"names the copy command cannot carry are not found, as the copier has them",
                   "A?.ZIP\r\nA*.ZIP\r\nA<.ZIP\r\nA>.ZIP\r\nA\".ZIP\r\nA|.ZIP\r\nAB.ZIP\r\n",
                   {{"N/1/A?.ZIP", ""},
                    {"N/1/A*.ZIP", ""},
                    {"N/1/A<.ZIP", ""},
                    {"N/1/A>.ZIP", ""},
                    {"N/1/A\".ZIP", ""},
                    {"N/1/A|.ZIP", ""},
                    {"N/1/AB.ZIP", ""}},
                   {"AB.ZIP", "1"},
                   {"A?.ZIP", "A*.ZIP", "A<.ZIP", "A>.ZIP", "A\".ZIP", "A|.ZIP"},
                   {{1, "F"}}},
        SearchCase{"numbers past the last line of usef.txt are not searched",
                   "GAME.ZIP\r\nTOOL.ZIP\r\n",
                   {{"R/ARLO/DIRLIST", DirList({{5, 'P'}, {3, 'P'}})},
                    {"P/5/GAME.ZIP", ""},
                    {"P/3/TOOL.ZIP", ""}},
                   {"TOOL.ZIP", "3"},
                   {"GAME.ZIP"},
                   {{3, "F"}},
                   {3},
                   {"Not searched: directory 5 of R:\\ARLO\\DIRLIST.",
                    "Its last directory is 3: the list is searched up to its last number only."}},
        SearchCase{
            "directories named before a lower last number are named as not searched",
            "GAME.ZIP\r\n",
            {{"R/ARLO/DIRLIST",
              DirList(
                  {{8, 'N', 9, 'N'}, {10, 'N', 11, 'N'}, {20, 'P', 7, '?'}, {30, 'P'}, {3, 'N'}})},
             {"N/9/GAME.ZIP", ""}},
            {},
            {"GAME.ZIP"},
            {},
            {3},
            {"Not searched: directories 8-11, 20, 30 of R:\\ARLO\\DIRLIST.",
             "Its last directory is 3: the list is searched up to its last number only."}},
        SearchCase{"one range alone is directories, not one directory",
                   "GAME.ZIP\r\n",
                   {{"R/ARLO/DIRLIST", DirList({{8, 'N', 9, 'N'}, {10, 'N', 11, 'N'}, {3, 'N'}})},
                    {"N/9/GAME.ZIP", ""}},
                   {},
                   {"GAME.ZIP"},
                   {},
                   {3},
                   {"Not searched: directories 8-11 of R:\\ARLO\\DIRLIST.",
                    "Its last directory is 3: the list is searched up to its last number only."}},
        SearchCase{"a negative last number is told as it stands",
                   "GAME.ZIP\r\n",
                   {{"R/ARLO/DIRLIST", DirList({{5, 'P'}, {-5, 'P'}})}, {"P/5/GAME.ZIP", ""}},
                   {},
                   {"GAME.ZIP"},
                   {},
                   {},
                   {"Not searched: directory 5 of R:\\ARLO\\DIRLIST.",
                    "Its last directory is -5: the list is searched up to its last number only."}},
        SearchCase{"a last number that does not convert leaves the one before it last",
                   "GAME.ZIP\r\n",
                   {{"R/ARLO/DIRLIST", DirList({{2, 'N', 5, 'P'}}) + " xx\r\n"}},
                   {},
                   {"GAME.ZIP"},
                   {},
                   {2, 5}},
        SearchCase{"a list that names no directory: nothing searched",
                   "GAME.ZIP\r\n",
                   {{"R/ARLO/DIRLIST", DirList({})}, {"work/GAME.ZIP", ""}},
                   {},
                   {"GAME.ZIP"},
                   {},
                   {}},
        SearchCase{"drive N's 96 is UP, drive P's 96 is 96",
                   "ONE.ZIP\r\nTWO.ZIP\r\n",
                   {{"R/ARLO/DIRLIST", DirList({{1, 'N', 96, 'P'}})},
                    {"P/96/ONE.ZIP", ""},
                    {"P/UP/TWO.ZIP", ""}},
                   {"ONE.ZIP", "96"},
                   {"TWO.ZIP"},
                   {{96, "F"}},
                   {1, 96}}),
    CaseName<SearchCase>);

TEST(Screen, ControlBytesOfAnOrderLineAreShownAsCharacters) {
  // ESC [2J is the sequence that clears an ANSI terminal, so an order line sent to the screen
  // unchanged could wipe it.
  const std::string name = "\x1B[2JEVIL.ZIP";
  const Outcome outcome = RunChecker("checkorder", Board({{"work/order.txt", name + "\r\n"}}));
  EXPECT_EQ(outcome.run.exit_code, 0);
  EXPECT_EQ(outcome.run.err.find('\x1B'), std::string::npos);
  // The ESC byte appears on the screen as the left arrow, its glyph in the DOS character set, and
  // the rest of the name follows as typed.
  EXPECT_NE(outcome.run.err.find("NOTE:   \u2190[2JEVIL.ZIP was not found.\n"), std::string::npos)
      << outcome.run.err;
  ASSERT_TRUE(outcome.report);
  // The report, unlike the screen, keeps the name byte for byte, with the control character in it.
  EXPECT_NE(outcome.report->find("NOTE:   " + name + " was not found.\r\n"), std::string::npos);
}

// The copier refuses a name holding a control character as it refuses one holding "?": such
// a name is not found by either checker, however it stands in the directory.
TEST(Screen, ANameWithAControlCharacterIsNotFound) {
  // The literals are split after the escapes because a hex escape takes every hex digit that
  // follows, and B is one: "\x01B" would be the single character 0x1B.
  for (const std::string name : {"A\tB.ZIP",
                                 "A\x01"
                                 "B.ZIP",
                                 "A\x7F"
                                 "B.ZIP"}) {
    for (const std::string program : {"checkorder", "checkspecial"}) {
      // One board serves both programs: FINDSPC.DRS lists N:\1\, which is also directory 1 of the
      // fixture list. The file really is there under the same name, so only the refusal of the
      // name can leave the found list empty.
      const Outcome outcome = RunChecker(program, Board({{"work/order.txt", name + "\r\n"},
                                                         {"work/FINDSPC.DRS", "N:\\1\\\r\n"},
                                                         {"N/1/" + name, ""}}));
      EXPECT_EQ(outcome.run.exit_code, 0) << program;
      // PrintToString escapes the control character, which keeps a failure message readable.
      EXPECT_EQ(outcome.found, "") << program << " " << testing::PrintToString(name);
      ASSERT_TRUE(outcome.report) << program;
      EXPECT_NE(outcome.report->find("NOTE:   " + name + " was not found.\r\n"), std::string::npos)
          << program << " " << *outcome.report;
    }
  }
}

}  // namespace
}  // namespace checkers_test
