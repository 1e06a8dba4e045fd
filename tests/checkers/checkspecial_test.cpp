// checkspecial over the directories of FINDSPC.DRS: every line is a directory, searched in
// file order, its path as listed being the second line of each pair.
#include <gtest/gtest.h>

#include "checker_board.hpp"

namespace checkers_test {
namespace {

// Runs checkspecial against directory lists written for each case and compares the found list, the
// report and the screen with what the case expects. A ListedCase carries the list, the order, the
// board and the results; the Listed test writes them out, runs the program once and rebuilds the
// expected standard error from the progress pairs and the missing names. Directories are
// identified by their path as listed, not by a number, and that text appears both on the screen
// and in the found list. Cases fill the fields by position, so the sequence of the fields matters.
struct ListedCase {
  const char* what;
  std::string directories;  // FINDSPC.DRS
  std::string order;
  Files board;
  std::vector<std::string> found;
  // A name counts as missing only if none of the listed directories has it; the notes keep the
  // order's spelling and sequence.
  std::vector<std::string> missing;
  // A vector of pairs, not a map, because the list's own sequence is kept and the same path may
  // appear twice, each time with its own progress line.
  std::vector<std::pair<std::string, std::string>> progress;  // path shown, its F's
};

// Found by GoogleTest through argument-dependent lookup; a failing case is then printed by its
// description.
void PrintTo(const ListedCase& c, std::ostream* os) { *os << c.what; }

class Listed : public testing::TestWithParam<ListedCase> {};

// Every case ends with exit code 0, even with an empty list or missing names: a name that is not
// found is a result, not an error.
TEST_P(Listed, SearchesEveryListedDirectory) {
  const ListedCase& c = GetParam();
  Files files = c.board;
  // These two assignments replace any entry of the same name in the board, so the list and the
  // order come from their own fields only.
  files["work/FINDSPC.DRS"] = c.directories;
  files["work/order.txt"] = c.order;
  // Read before the run; the line after it asks again only when the report lacks this date, which
  // covers a run that crosses midnight.
  const std::string before = TodayLine();
  const Outcome outcome = RunChecker("checkspecial", files);
  const std::string date =
      outcome.report && outcome.report->find(before) == std::string::npos ? TodayLine() : before;

  EXPECT_EQ(outcome.run.exit_code, 0) << outcome.run.out;
  EXPECT_EQ(outcome.found, Lines(c.found));
  EXPECT_EQ(outcome.report, Block(date, "ORDER.TXT FOUND.LST", c.missing));
  std::string screen;
  // The qualified name is needed: inside this test plain Listed is the fixture class, while the
  // helper that builds a progress line is the function in checkers_test.
  for (const auto& [path, hits] : c.progress) screen += checkers_test::Listed(path, hits);
  screen = Cleared(screen);
  for (const auto& name : c.missing) screen += Note(name);
  // After the notes only an empty line follows. There are no closing lines here as there are for
  // checkorder's numbered list.
  EXPECT_EQ(outcome.run.err, screen + "\n");
  EXPECT_EQ(outcome.work.at("FINDSPC.DRS"), c.directories) << "the list is only read";
  EXPECT_FALSE(outcome.export_left);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, Listed,
    testing::Values(ListedCase{"directories in file order, each hit with the path as listed",
                               "P:\\5\\\r\nn:\\1\\\r\n",
                               "a.zip\r\nB.ZIP\r\nC.ZIP\r\n",
                               {{"P/5/A.ZIP", ""}, {"N/1/b.zip", ""}, {"N/1/A.ZIP", ""}},
                               {"a.zip", "P:\\5\\", "a.zip", "n:\\1\\", "B.ZIP", "n:\\1\\"},
                               {"C.ZIP"},
                               {{"P:\\5\\", "F"}, {"n:\\1\\", "FF"}}},
                    ListedCase{"an empty list searches nothing and reports every name",
                               "",
                               "A.ZIP\r\n",
                               {{"work/A.ZIP", ""}},
                               {},
                               {"A.ZIP"},
                               {}},
                    ListedCase{"an empty list and an order without kept lines: everything found",
                               "",
                               "AB\r\n",
                               {},
                               {},
                               {},
                               {}},
                    ListedCase{"a blank line is the current directory, written as an empty line",
                               "\r\nP:\\5\\\r\n",
                               "HERE.ZIP\r\n",
                               {{"work/HERE.ZIP", ""}},
                               {"HERE.ZIP", ""},
                               {},
                               {{"", "F"}, {"P:\\5\\", ""}}},
                    ListedCase{"a path is cut to 15 characters, shown, searched and written cut",
                               "P:\\LONGDIRNAME\\X\\\r\n",
                               "A.ZIP\r\nB.ZIP\r\n",
                               {{"P/LONGDIRNAME/A.ZIP", ""}, {"P/LONGDIRNAME/X/B.ZIP", ""}},
                               {"A.ZIP", "P:\\LONGDIRNAME\\"},
                               {"B.ZIP"},
                               {{"P:\\LONGDIRNAME\\", "F"}}},
                    ListedCase{"a path without a backslash is joined to its last component",
                               "P:\\LISTS\r\n",
                               "A.ZIP\r\n",
                               {{"P/LISTSA.ZIP", ""}, {"P/LISTS/B.ZIP", ""}},
                               {"A.ZIP", "P:\\LISTS"},
                               {},
                               {{"P:\\LISTS", "F"}}},
                    ListedCase{"a ? in a path is searched like any other",
                               "P:\\?\\\r\n",
                               "A.ZIP\r\n",
                               {{"P/?/A.ZIP", ""}},
                               {"A.ZIP", "P:\\?\\"},
                               {},
                               {{"P:\\?\\", "F"}}},
                    ListedCase{"a directory listed twice is searched twice",
                               "P:\\5\\\r\nP:\\5\\",
                               "A.ZIP\r\n",
                               {{"P/5/A.ZIP", ""}},
                               {"A.ZIP", "P:\\5\\", "A.ZIP", "P:\\5\\"},
                               {},
                               {{"P:\\5\\", "F"}, {"P:\\5\\", "F"}}},
                    ListedCase{"names that reach outside the directory are never looked up",
                               "P:\\5\\\r\n",
                               "..\\SECRET.TXT\r\nsub/A.ZIP\r\n",
                               {{"P/SECRET.TXT", ""}, {"P/5/sub/A.ZIP", ""}},
                               {},
                               {"..\\SECRET.TXT", "sub/A.ZIP"},
                               {{"P:\\5\\", ""}}},
                    ListedCase{"names the copy command cannot carry are not found",
                               "P:\\5\\\r\n",
                               "A?.ZIP\r\nA*.ZIP\r\nA<.ZIP\r\nA>.ZIP\r\nA\".ZIP\r\nA|.ZIP\r\n"
                               "AB.ZIP\r\n",
                               {{"P/5/A?.ZIP", ""},
                                {"P/5/A*.ZIP", ""},
                                {"P/5/A<.ZIP", ""},
                                {"P/5/A>.ZIP", ""},
                                {"P/5/A\".ZIP", ""},
                                {"P/5/A|.ZIP", ""},
                                {"P/5/AB.ZIP", ""}},
                               {"AB.ZIP", "P:\\5\\"},
                               {"A?.ZIP", "A*.ZIP", "A<.ZIP", "A>.ZIP", "A\".ZIP", "A|.ZIP"},
                               {{"P:\\5\\", "F"}}}),
    CaseName<ListedCase>);

}  // namespace
}  // namespace checkers_test
