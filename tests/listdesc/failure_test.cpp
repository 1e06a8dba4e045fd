// How a run stops: which file is left as it was, what the screen shows last.
#include <gtest/gtest.h>

#include <regex>

#include "listdesc_board.hpp"

namespace listdesc_test {
namespace {

using testing_support::CrLfLines;

struct FailureCase {
  const char* what;
  std::map<std::string, std::string> files;
  int code;
  bool list_kept;
  std::string letter;               // "files.dsc" after the stop
  std::vector<std::string> screen;  // the console's lines before the plain-words line
  std::string input = "";           // standard input
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }

class Failure : public testing::TestWithParam<FailureCase> {};

TEST_P(Failure, StopsWithTheRunTimeError) {
  const FailureCase& c = GetParam();
  const Outcome outcome = RunListdesc(c.files, c.input);
  EXPECT_EQ(outcome.run.exit_code, c.code);
  char code[4];
  std::snprintf(code, sizeof code, "%03d", c.code);
  EXPECT_TRUE(std::regex_match(outcome.run.out, std::regex(std::string("Runtime error ") + code +
                                                           " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
      << outcome.run.out;
  EXPECT_EQ(outcome.list_kept, c.list_kept);
  EXPECT_EQ(outcome.letter, c.letter);
  // The last line says in plain words what failed; the path that failed is the one before.
  ASSERT_FALSE(outcome.screen.empty());
  EXPECT_NE(outcome.screen.back().find("listdesc"), std::string::npos) << outcome.screen.back();
  const std::vector<std::string> shown(outcome.screen.begin(), outcome.screen.end() - 1);
  EXPECT_EQ(shown, c.screen);
}

std::string List(const std::vector<std::string>& lines) { return CustomerList(lines); }

// The letter is of use only whole: a stop on the way leaves the old one as it was, or none.
constexpr const char* kOldLetter = "the old letter\r\n";

INSTANTIATE_TEST_SUITE_P(
    Stops, Failure,
    testing::Values(
        FailureCase{"no files.lst: the old letter stays",
                    {{"files.dsc", "the old letter\r\n"}},
                    2,
                    false,
                    "the old letter\r\n",
                    {}},
        FailureCase{"no finddsc.drs: stops before the heading",
                    {{"files.lst", List({ListLine("GAME.ZIP", "5")})}},
                    2,
                    true,
                    "",
                    {}},
        FailureCase{"a listing that is not there is the last path shown",
                    {{"files.lst", List({ListLine("GAME.ZIP", "5"), ListLine("TOOL.ZIP", "5")})},
                     {"finddsc.drs", CrLfLines({"5", "P:\\GONE"})}},
                    2,
                    true,
                    "",
                    {"P:\\GONE"}},
        FailureCase{"a listing after good ones",
                    {{"files.lst", List({ListLine("GAME.ZIP", "5"), ListLine("TOOL.ZIP", "7")})},
                     {"finddsc.drs", CrLfLines({"5", "P:\\L", "7", "P:\\GONE\\L7"})},
                     {"P/L", "GAME.ZIP  game\r\n"},
                     {"files.dsc", kOldLetter}},
                    3,
                    true,
                    kOldLetter,
                    {"P:\\L", "P:\\GONE\\L7"}},
        FailureCase{"a directory the index does not name, without a file NONE",
                    {{"files.lst", List({ListLine("GAME.ZIP", "5")})},
                     {"finddsc.drs", CrLfLines({"7", "P:\\L"})}},
                    2,
                    true,
                    "",
                    {"NONE"}},
        FailureCase{"a drive that is not mapped",
                    {{"files.lst", List({ListLine("GAME.ZIP", "5")})},
                     {"finddsc.drs", CrLfLines({"5", "Q:\\L"})}},
                    3,
                    true,
                    "",
                    {"Q:\\L"}},
        FailureCase{"a listing path that is a directory",
                    {{"files.lst", List({ListLine("GAME.ZIP", "5")})},
                     {"finddsc.drs", CrLfLines({"5", "P:\\D"})},
                     {"P/D/x", ""}},
                    5,
                    true,
                    "",
                    {"P:\\D"}},
        // The index ends on a matching line: the path is empty, and the keyboard is not read.
        FailureCase{"an empty path from the last line of the index",
                    {{"files.lst", List({ListLine("GAME.ZIP", "5")})},
                     {"finddsc.drs", CrLfLines({"5", "P:\\L", "5"})},
                     {"P/L", "GAME.ZIP  game\r\n"}},
                    2,
                    true,
                    "",
                    {""},
                    "GAME.ZIP  typed in\r\n"},
        // 00 is the directory before the first group: no heading, no index, no path.
        FailureCase{"00 before any other directory",
                    {{"files.lst", List({ListLine("GAME.ZIP", "00")})},
                     {"finddsc.drs", CrLfLines({"00", "P:\\L"})},
                     {"P/L", "GAME.ZIP  game\r\n"}},
                    2,
                    true,
                    "",
                    {""},
                    "GAME.ZIP  typed in\r\n"},
        FailureCase{"files.dsc cannot be created",
                    {{"files.lst", List({ListLine("GAME.ZIP", "5")})}, {"files.dsc/x", ""}},
                    5,
                    true,
                    "",
                    {}}),
    CaseName<FailureCase>);

// An erase that fails comes after the letter is complete.
TEST(Erase, FailsAfterTheLetterIsComplete) {
  if (const std::string& why = testing_support::WhyNotUnprivileged(); !why.empty())
    GTEST_SKIP() << why;
  const Outcome outcome = RunListdesc({{"files.lst", CustomerList({ListLine("GAME.ZIP", "5")})},
                                       {"files.dsc", "old\r\n"},
                                       {"finddsc.drs", CrLfLines({"5", "P:\\L"})},
                                       {"P/L", "GAME.ZIP  game\r\n"}},
                                      "", true);
  EXPECT_EQ(outcome.run.exit_code, 5) << outcome.run.out << outcome.run.err;
  EXPECT_TRUE(outcome.list_kept);
  EXPECT_EQ(outcome.letter, LetterWith(Lines({Heading(19, "05"), {"GAME.ZIP  game"}})));
}

}  // namespace
}  // namespace listdesc_test
