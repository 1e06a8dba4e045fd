// What both checkers share: the report block and its file, the arguments, the limits that
// refuse a run before anything is written, and the stops.
#include <gtest/gtest.h>

#include "checker_board.hpp"

namespace checkers_test {
namespace {

using testing_support::CrLfLines;

// The files each checker needs besides the order.
Files Needs(const std::string& program, const Files& more = {}) {
  // A copy, so that the caller's files go in first. The emplace calls below add a default list
  // only where the caller gave none.
  Files files = more;
  if (program == "checkorder") {
    files.emplace("R/ARLO/DIRLIST", FixtureDirList());
  } else {
    files.emplace("work/FINDSPC.DRS", "P:\\5\\\r\n");
  }
  return files;
}

// Each program appends to a report of its own, in the working directory.
std::string ReportName(const std::string& program) {
  return program == "checkorder" ? "findfil.not" : "findspc.not";
}

// The expected block of a run made today; quoted is the text between the quotation marks, both
// arguments in upper case with a space between.
std::string Dated(const std::string& quoted, const std::vector<std::string>& missing) {
  return Block(TodayLine(), quoted, missing);
}

// The parameter is the program's name, so each test below runs once for either checker and picks
// the few differing texts by comparing it.
class BothCheckers : public testing::TestWithParam<std::string> {};

TEST_P(BothCheckers, ABlockGoesAfterTheEndOfAnExistingReport) {
  const std::string program = GetParam();
  // Dated in the past, so the old block cannot be mistaken for the one this run adds.
  const std::string old_block = Block("07 - 03 - 1996", "OLD.TXT OLD.LST", {"OLD.ZIP"});
  // A Ctrl-Z was the DOS mark for the end of a text. With 4 bytes after it, it is cut together
  // with them, so that the new block does not land behind the mark; with 202 bytes after it (200
  // x's and a line end), the file is kept whole and the block goes at its very end.
  const struct {
    const char* what;
    std::string before;  // the report file as it was
    std::string kept;    // what of it stays
  } cases[] = {
      {"a plain earlier block", old_block, old_block},
      {"a Ctrl-Z and what follows it are cut", old_block + "\x1A" + "junk", old_block},
      {"a Ctrl-Z far before the end stays", "\x1A" + std::string(200, 'x') + "\r\n",
       "\x1A" + std::string(200, 'x') + "\r\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome =
        RunChecker(program, Needs(program, {{"work/" + ReportName(program), c.before},
                                            {"work/order.txt", "GONE.ZIP\r\n"}}));
    EXPECT_EQ(outcome.run.exit_code, 0) << c.what;
    EXPECT_EQ(outcome.work.at(ReportName(program)),
              c.kept + Dated("ORDER.TXT FOUND.LST", {"GONE.ZIP"}))
        << c.what;
  }
}

// ABC is the only order line, and three characters are the shortest that is kept, so each run
// yields exactly one note under the quoted line.
TEST_P(BothCheckers, TheQuotedLineHoldsBothArgumentsUpperCased) {
  const std::string program = GetParam();
  // Only the first 79 characters of a name count, so a long first argument still names it.
  const std::string long_order = std::string(75, 'o') + ".txt";
  // The name is 75 + 4 = 79 characters, and the 200 y's after it do not change which file is
  // opened. They only make the argument 279 characters long, enough to overflow the quoted line.
  const std::string long_argument = long_order + std::string(200, 'y');
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string order_name;
    std::string line;  // the block's fourth line
  } cases[] = {
      {"lower case typed", {"order.txt", "found.lst"}, "order.txt", "\"ORDER.TXT FOUND.LST\""},
      {"a third argument is ignored",
       {"Order.Txt", "Found.Lst", "extra"},
       "order.txt",
       "\"ORDER.TXT FOUND.LST\""},
      {"the line is cut to 255 characters",
       {long_argument, "found.lst"},
       long_order,
       "\"" + (std::string(75, 'O') + ".TXT" + std::string(200, 'Y')).substr(0, 254)},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.args = c.args;
    const Outcome outcome =
        RunChecker(program, Needs(program, {{"work/" + c.order_name, "ABC\r\n"}}), options);
    EXPECT_EQ(outcome.run.exit_code, 0) << c.what << outcome.run.out;
    // Written out line by line because the cut case does not fit Block's form: the opening quote
    // and 254 characters make 255, so the second argument and the closing quote are lost.
    EXPECT_EQ(outcome.report, Lines({"--------------", TodayLine(), "--------------", c.line,
                                     "NOTE:   ABC was not found."}))
        << c.what;
  }
}

TEST_P(BothCheckers, WithoutArgumentsTheOrderIsStandardInputAndTheFoundListStandardOutput) {
  const std::string program = GetParam();
  RunOptions options;
  // Explicitly empty, in place of the order.txt and found.lst that the other runs use.
  options.args = {};
  options.input = "A.ZIP\r\nNONE.ZIP\r\n";
  const Outcome outcome = RunChecker(program, Needs(program, {{"P/5/a.zip", ""}}), options);
  EXPECT_EQ(outcome.run.exit_code, 0);
  EXPECT_EQ(outcome.run.out, CrLfLines({"A.ZIP", program == "checkorder" ? "5" : "P:\\5\\"}));
  // With both arguments empty, only the space that separates them is left between the quotes.
  EXPECT_EQ(outcome.report, Dated(" ", {"NONE.ZIP"}));
}

// Names are matched case blind, so ORDER.TXT is the order file itself. This works only because the
// whole order is read before the found list is opened for writing; otherwise B.ZIP would be lost
// before it could be reported.
TEST_P(BothCheckers, TheFoundListMayReplaceTheOrderFile) {
  const std::string program = GetParam();
  RunOptions options;
  options.args = {"order.txt", "ORDER.TXT"};
  const Outcome outcome = RunChecker(
      program, Needs(program, {{"work/order.txt", "A.ZIP\r\nB.ZIP\r\n"}, {"P/5/A.ZIP", ""}}),
      options);
  EXPECT_EQ(outcome.run.exit_code, 0);
  EXPECT_EQ(outcome.work.at("order.txt"),
            CrLfLines({"A.ZIP", program == "checkorder" ? "5" : "P:\\5\\"}));
  EXPECT_EQ(outcome.work.count("ORDER.TXT"), 0u) << "the existing file is the one replaced";
  EXPECT_EQ(outcome.report, Dated("ORDER.TXT ORDER.TXT", {"B.ZIP"}));
}

TEST_P(BothCheckers, AnOrderOfMoreThan100LinesIsRefusedBeforeAnythingIsWritten) {
  const std::string program = GetParam();
  std::vector<std::string> hundred;
  for (int i = 1; i <= 100; ++i) hundred.push_back("F" + std::to_string(i) + ".ZIP");
  std::vector<std::string> with_short = hundred;
  // The file now has 103 lines but still 100 kept ones, which shows that lines of 0 to 2
  // characters do not count towards the limit while there is room.
  with_short.insert(with_short.begin() + 50, {"", "AB", "X"});
  // Once 100 lines are kept, any further line refuses the order, even an empty one or one too
  // short to be kept. A Ctrl-Z in that place is not a line but the end of the order, so MORE.ZIP
  // behind it is neither counted nor reported.
  const struct {
    const char* what;
    std::string order;
    bool refused;
  } cases[] = {
      {"100 lines", CrLfLines(hundred), false},
      {"100 lines, the last without its line end",
       CrLfLines(hundred).substr(0, CrLfLines(hundred).size() - 2), false},
      {"100 kept lines with short ones among them", CrLfLines(with_short), false},
      {"a 101st line", CrLfLines(hundred) + "MORE.ZIP\r\n", true},
      {"an empty line after 100 kept ones", CrLfLines(hundred) + "\r\n", true},
      {"a short line after 100 kept ones", CrLfLines(with_short) + "AB", true},
      {"a Ctrl-Z after 100 kept lines ends the order", CrLfLines(hundred) + "\x1AMORE.ZIP\r\n",
       false},
  };
  // The two programs differ in one blank at the end of this line, and the comparison below is
  // exact.
  const std::string second_line = program == "checkorder"
                                      ? "Please split it up into several smaller files and run"
                                      : "Please split it up into several smaller files and run ";
  for (const auto& c : cases) {
    const Outcome outcome = RunChecker(program, Needs(program, {{"work/order.txt", c.order}}));
    // A refusal goes to standard error with exit code 1, and standard output stays empty: no stop
    // line is expected, unlike for a missing file.
    if (c.refused) {
      EXPECT_EQ(outcome.run.exit_code, 1) << c.what;
      EXPECT_EQ(outcome.run.err, "The input file can not have more than 100 lines.\n" +
                                     second_line + "\non each smaller file. Thanks!\n")
          << c.what;
      EXPECT_EQ(outcome.run.out, "") << c.what;
      EXPECT_FALSE(outcome.found) << c.what;
      EXPECT_FALSE(outcome.report) << c.what;
      EXPECT_FALSE(outcome.export_left) << c.what;
    } else {
      EXPECT_EQ(outcome.run.exit_code, 0) << c.what;
      ASSERT_TRUE(outcome.report) << c.what;
      // No file of the board matches, so all hundred names are reported, in order. The same
      // expectation serves every accepted case because the short lines leave no trace.
      EXPECT_EQ(*outcome.report, Dated("ORDER.TXT FOUND.LST", hundred)) << c.what;
    }
  }
}

// Needs adds no order file, so the default order.txt does not exist. The stop line goes to
// standard output, and standard error has to name the file.
TEST_P(BothCheckers, AMissingOrderFileStopsBeforeAnythingIsWritten) {
  const std::string program = GetParam();
  const Outcome outcome = RunChecker(program, Needs(program));
  EXPECT_EQ(outcome.run.exit_code, 2);
  EXPECT_TRUE(IsStopLine(outcome.run.out, 2)) << outcome.run.out;
  EXPECT_NE(outcome.run.err.find("order.txt"), std::string::npos) << outcome.run.err;
  EXPECT_FALSE(outcome.found);
  EXPECT_FALSE(outcome.report);
  EXPECT_FALSE(outcome.export_left);
}

TEST_P(BothCheckers, AReadOnlyReportFileStopsTheRunAndStaysAsItWas) {
  // The test needs an unprivileged user, since root may write to a file whatever its permission
  // bits say.
  if (const std::string& why = testing_support::WhyNotUnprivileged(); !why.empty())
    GTEST_SKIP() << why;
  const std::string program = GetParam();
  RunOptions options;
  options.as_nobody = true;
  options.read_only = {ReportName(program)};
  const std::string old_block = Block("11 - 25 - 1995", "OLD.TXT OLD.LST", {});
  const Outcome outcome = RunChecker(program,
                                     Needs(program, {{"work/order.txt", "A.ZIP\r\n"},
                                                     {"P/5/A.ZIP", ""},
                                                     {"work/" + ReportName(program), old_block}}),
                                     options);
  // The report is opened last: the run has already searched and written its found list when it
  // stops, so only the report lacks this run's results.
  EXPECT_EQ(outcome.run.exit_code, 5) << outcome.run.err;
  EXPECT_TRUE(IsStopLine(outcome.run.out, 5)) << outcome.run.out;
  EXPECT_EQ(outcome.report, old_block);
  EXPECT_EQ(outcome.found, CrLfLines({"A.ZIP", program == "checkorder" ? "5" : "P:\\5\\"}))
      << "the found list is complete before the report is opened";
}

INSTANTIATE_TEST_SUITE_P(Checkers, BothCheckers, testing::Values("checkorder", "checkspecial"));

TEST(NumberedDirectories, AMissingDirectoryListLeavesNothingBehind) {
  // The OTHER file makes R:\ARLO exist, so what is missing is the list itself and not its
  // directory or the drive. Needs is not used here because it would add a DIRLIST.
  const Outcome outcome =
      RunChecker("checkorder", {{"work/order.txt", "A.ZIP\r\n"}, {"R/ARLO/OTHER", ""}});
  EXPECT_EQ(outcome.run.exit_code, 2);
  EXPECT_TRUE(IsStopLine(outcome.run.out, 2)) << outcome.run.out;
  EXPECT_NE(outcome.run.err.find("R:\\ARLO\\DIRLIST."), std::string::npos) << outcome.run.err;
  EXPECT_FALSE(outcome.export_left);
  EXPECT_FALSE(outcome.found);
  EXPECT_FALSE(outcome.report);
}

// FINDSPC.DRS is missing in both cases, and the exit code tells which check came first: 101 order
// lines give 1, the refusal, so the order is judged before the list is opened.
TEST(ListedDirectories, AMissingListStopsAfterTheOrderIsReadAndBeforeAnythingIsWritten) {
  const struct {
    const char* what;
    std::string order;
    int code;
  } cases[] = {
      {"an order that is accepted", "A.ZIP\r\n", 2},
      {"an order that is refused first", CrLfLines(std::vector<std::string>(101, "A.ZIP")), 1},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunChecker("checkspecial", {{"work/order.txt", c.order}});
    EXPECT_EQ(outcome.run.exit_code, c.code) << c.what;
    // Compares two truth values: the stop line must be there for code 2 and must be absent for the
    // refusal.
    EXPECT_EQ(IsStopLine(outcome.run.out, 2), c.code == 2) << c.what << outcome.run.out;
    EXPECT_FALSE(outcome.found) << c.what;
    EXPECT_FALSE(outcome.report) << c.what;
  }
}

TEST(ListedDirectories, MoreThan171DirectoriesAreRefusedBeforeAnythingIsWritten) {
  // The last count that is accepted and the first that is refused.
  for (const int count : {171, 172}) {
    const std::vector<std::string> lines(static_cast<std::size_t>(count), "P:\\5\\");
    const Outcome outcome = RunChecker("checkspecial", {{"work/order.txt", "A.ZIP\r\n"},
                                                        {"work/FINDSPC.DRS", CrLfLines(lines)},
                                                        {"P/5/A.ZIP", ""}});
    if (count == 171) {
      EXPECT_EQ(outcome.run.exit_code, 0);
      std::vector<std::string> found;
      std::string screen;
      for (int i = 0; i < count; ++i) {
        // Repeated directories are not merged: each of the 171 lines is searched again and adds
        // its own pair, 342 lines in all.
        found.insert(found.end(), {"A.ZIP", "P:\\5\\"});
        screen += Listed("P:\\5\\", "F");
      }
      EXPECT_EQ(outcome.found, CrLfLines(found));
      // A.ZIP was found, so no note stands between the cleared screen and the final empty line.
      EXPECT_EQ(outcome.run.err, Cleared(screen) + "\n");
    } else {
      EXPECT_EQ(outcome.run.exit_code, 1);
      // The limit on the list has its own wording, which names FINDSPC.DRS instead of the input
      // file.
      EXPECT_EQ(outcome.run.err,
                "The file FINDSPC.DRS can not have more than 171 lines.\n"
                "Please split it up into several smaller lists and run\n"
                "with each of them in turn as FINDSPC.DRS. Thanks!\n");
      EXPECT_FALSE(outcome.found);
      EXPECT_FALSE(outcome.report);
    }
  }
}

}  // namespace
}  // namespace checkers_test
