// The letter and the walk over "files.lst": which lines are file lines, the groups and their
// headings, and the lists that each edition of the copier writes.
#include <gtest/gtest.h>

#include "listdesc_board.hpp"

namespace listdesc_test {
namespace {

using testing_support::CrLfLines;

// The index is read in pairs: a line with a directory's text, then a line with the path of its
// listing. "5" and "05" are different texts and lead to different listings, while "00" shares the
// listing of "05". The empty text near the end has a listing too, so a file line from which no
// directory can be taken still gets an entry. Adding or removing a single line would shift the
// pairs after it.
const std::string kIndex = CrLfLines({
    "5",
    "P:\\LISTS\\DIR5",
    "05",
    "P:\\LISTS\\DIR05",
    "7",
    "P:\\LISTS\\DIR7",
    "00",
    "P:\\LISTS\\DIR05",
    "c:\\extra\\",
    "P:\\LISTS\\EXTRA",
    "",
    "P:\\LISTS\\NODIR",
});

// Holds all files of one run: the list under test, the index above and a listing for each path the
// index names. P:\LISTS\DIR5 is found under the key P/LISTS/DIR5, since drive P: is the
// subdirectory P. In DIR7 the line ABCDEFGHIJKLOTHER stands before ABCDEFGHIJKLMNO; both share
// their first 12 characters, so the one that is copied shows how much of a long name is compared.
// The map is returned by value, and the copier tests below replace single files in it.
std::map<std::string, std::string> Board(const std::string& list) {
  return {
      {"files.lst", list},
      {"finddsc.drs", kIndex},
      {"P/LISTS/DIR5",
       CrLfLines({"GAME.ZIP    game five", "   more about it", "TOOL.ZIP    tool five"})},
      {"P/LISTS/DIR05", CrLfLines({"GAME.ZIP    game oh-five"})},
      {"P/LISTS/DIR7", CrLfLines({"TOOL.ZIP    tool seven", "ABCDEFGHIJKLOTHER  twelve alike",
                                  "ABCDEFGHIJKLMNO  the full name"})},
      {"P/LISTS/EXTRA", CrLfLines({"GAME.ZIP    game extra"})},
      {"P/LISTS/NODIR", CrLfLines({"GAME.ZIP    game nodir"})},
  };
}

// These expected entries repeat lines of the listings in Board, so a change there has to be made
// here too. The second line starts with a blank and therefore belongs to GAME.ZIP.
const std::vector<std::string> kGameFive = {"GAME.ZIP    game five", "   more about it"};
const std::vector<std::string> kToolFive = {"TOOL.ZIP    tool five"};
const std::vector<std::string> kToolSeven = {"TOOL.ZIP    tool seven"};

// One list and what it must lead to. The body holds only the groups, since LetterWith adds the
// fixed text before them and the empty line and rule after them. The screen has a path for a file
// line even when its listing yields no entry, so it can be longer than the number of headings or
// entries suggests.
struct WalkCase {
  const char* what;
  std::string list;
  std::vector<std::string> body;    // what follows the letter
  std::vector<std::string> screen;  // one listing path per file line
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WalkCase. Without it a failing case would be reported as a dump of the struct's bytes.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.what; }

class Walk : public testing::TestWithParam<WalkCase> {};

// A list with no file line is held to the same checks: the run ends with 0, writes a letter with
// an empty body and erases the list. Standard output must stay empty, as the listing paths go to
// standard error, which RunListdesc splits into the screen lines.
TEST_P(Walk, WritesTheLetterAndErasesTheList) {
  const WalkCase& c = GetParam();
  const Outcome outcome = RunListdesc(Board(c.list));
  EXPECT_EQ(outcome.run.exit_code, 0) << outcome.run.out << outcome.run.err;
  EXPECT_EQ(outcome.run.out, "");
  EXPECT_EQ(outcome.letter, LetterWith(c.body));
  EXPECT_EQ(outcome.screen, c.screen);
  EXPECT_FALSE(outcome.list_kept);
}

// The screen shows the path as the index spells it, with drive letter and backslashes, not the
// place in the temporary directory where the file lies.
const std::string kDir5 = "P:\\LISTS\\DIR5";
const std::string kDir7 = "P:\\LISTS\\DIR7";

INSTANTIATE_TEST_SUITE_P(
    Lists, Walk,
    testing::Values(
        WalkCase{"no file line", CustomerList({}), {}, {}},
        WalkCase{"fewer than eight lines", CrLfLines({"a", "b", "GAME.ZIP [Dir 5]"}), {}, {}},
        WalkCase{"an empty list", "", {}, {}},
        WalkCase{"only separators", CustomerList({Dashes(64), Dashes(64)}), {}, {}},
        WalkCase{
            "the eighth line is dropped unread",
            CrLfLines({"1", "2", "3", "4", "5", "6", "7", ListLine("GAME.ZIP", "5"), Dashes(64)}),
            {},
            {}},
        WalkCase{
            "5 and 05 are different directories, both shown as 05",
            CustomerList({ListLine("GAME.ZIP", "5"), ListLine("GAME.ZIP", "05")}),
            Lines({Heading(19, "05"), kGameFive, Heading(19, "05"), {"GAME.ZIP    game oh-five"}}),
            {kDir5, "P:\\LISTS\\DIR05"}},
        WalkCase{"a directory that comes back gets a heading again",
                 CustomerList({ListLine("GAME.ZIP", "5"), ListLine("TOOL.ZIP", "5"),
                               ListLine("TOOL.ZIP", "7"), ListLine("GAME.ZIP", "5")}),
                 Lines({Heading(19, "05"), kGameFive, kToolFive, Heading(19, "07"), kToolSeven,
                        Heading(19, "05"), kGameFive}),
                 {kDir5, kDir5, kDir7, kDir5}},
        WalkCase{"separators inside a group, also in a run, keep the group",
                 CustomerList({ListLine("GAME.ZIP", "5", 1), Dashes(64), Dashes(64), Dashes(64),
                               ListLine("TOOL.ZIP", "5", 4)}),
                 Lines({Heading(19, "05"), kGameFive, kToolFive}),
                 {kDir5, kDir5}},
        WalkCase{"a run of separators before the closing line",
                 CustomerList({ListLine("GAME.ZIP", "5"), Dashes(64), Dashes(64)}),
                 Lines({Heading(19, "05"), kGameFive}),
                 {kDir5}},
        WalkCase{"a name longer than 12 is compared on its first 12",
                 CustomerList({ListLine("ABCDEFGHIJKLMNO", "7")}),
                 Lines({Heading(19, "07"), {"ABCDEFGHIJKLOTHER  twelve alike"}}),
                 {kDir7}},
        WalkCase{"no ] after column 26 gives the empty directory",
                 CustomerList({"GAME.ZIP             [Dir 5  is on disk #1",
                               "GAME.ZIP            ][Dir 5  is on disk #1"}),
                 Lines({Heading(20, "0"), {"GAME.ZIP    game nodir"}, {"GAME.ZIP    game nodir"}}),
                 {"P:\\LISTS\\NODIR", "P:\\LISTS\\NODIR"}},
        WalkCase{"a ] in the name keeps the directory",
                 CustomerList({"GAME]1.ZIP           [Dir 5]  is on disk #1"}),
                 Lines({Heading(19, "05")}),
                 {kDir5}},
        WalkCase{"a directory path, looked up letter case ignored",
                 CustomerList({ListLine("GAME.ZIP", "C:\\EXTRA\\")}),
                 Lines({Heading(15, "C:\\EXTRA\\"), {"GAME.ZIP    game extra"}}),
                 {"P:\\LISTS\\EXTRA"}},
        WalkCase{
            "00 after another directory is a group of its own",
            CustomerList({ListLine("GAME.ZIP", "5"), ListLine("GAME.ZIP", "00")}),
            Lines({Heading(19, "05"), kGameFive, Heading(19, "00"), {"GAME.ZIP    game oh-five"}}),
            {kDir5, "P:\\LISTS\\DIR05"}},
        // A run ended by QUIT leaves no closing line: its last file keeps its description.
        WalkCase{"a list without its closing line",
                 CustomerList({ListLine("GAME.ZIP", "5"), ListLine("TOOL.ZIP", "7")}, false),
                 Lines({Heading(19, "05"), kGameFive, Heading(19, "07"), kToolSeven}),
                 {kDir5, kDir7}},
        WalkCase{"a single file line after the heading, without a closing line",
                 CustomerList({ListLine("TOOL.ZIP", "7")}, false),
                 Lines({Heading(19, "07"), kToolSeven}),
                 {kDir7}},
        WalkCase{"an empty last line is no file",
                 CustomerList({ListLine("TOOL.ZIP", "7")}, false) + "\r\n",
                 Lines({Heading(19, "07"), kToolSeven}),
                 {kDir7}},
        WalkCase{"a list cut by Ctrl-Z",
                 CustomerList({ListLine("TOOL.ZIP", "7")}) + "\x1A" +
                     CrLfLines({ListLine("GAME.ZIP", "5"), Dashes(64)}),
                 Lines({Heading(19, "07"), kToolSeven}),
                 {kDir7}},
        WalkCase{"a list with LF line ends",
                 "1\n2\n3\n4\n5\n6\n7\n" + Dashes(64) + "\n" + ListLine("TOOL.ZIP", "7") + "\n" +
                     Dashes(64) + "\n",
                 Lines({Heading(19, "07"), kToolSeven}),
                 {kDir7}}),
    CaseName<WalkCase>);

// The heading is centred on the directory text: 20 - ceil(L / 2) blanks, none at 39 or more.
struct HeadingCase {
  std::string directory;
  // The blanks are written out, so the expected line does not come from the Heading helper.
  std::string heading;
};

TEST(Headings, AreCentredOnTheDirectoryText) {
  const std::string path38(38, 'X'), path39(39, 'Y'), path40(40, 'Z');
  // Lengths 1 and 2 both give 20 - 1 = 19 blanks, 3 and 4 give 18, and 5 gives 17. Length 38 gives
  // 20 - 19 = 1, while 39 already gives 20 - 20 = 0, and so does 40. The empty text is shown as 0
  // but gets 20 blanks, not 19: what counts is the length of the text in the list, not of what is
  // shown.
  const std::vector<HeadingCase> cases = {
      {"", "                    FILES FROM DIRECTORY (0) ->"},
      {"5", "                   FILES FROM DIRECTORY (05) ->"},
      {"12", "                   FILES FROM DIRECTORY (12) ->"},
      {"123", "                  FILES FROM DIRECTORY (123) ->"},
      {"1234", "                  FILES FROM DIRECTORY (1234) ->"},
      {"12345", "                 FILES FROM DIRECTORY (12345) ->"},
      {path38, " FILES FROM DIRECTORY (" + path38 + ") ->"},
      {path39, "FILES FROM DIRECTORY (" + path39 + ") ->"},
      {path40, "FILES FROM DIRECTORY (" + path40 + ") ->"},
  };
  for (const HeadingCase& c : cases) {
    // The loop runs the same checks for all cases within one test, so a failure needs the
    // directory to tell which case it was.
    SCOPED_TRACE("directory \"" + c.directory + "\"");
    // The index of each case has one pair, its own directory text and P:\L7. A text that was cut
    // short or altered on the way from the list line would not be found there, and the entry would
    // be missing from the letter.
    const Outcome outcome = RunListdesc({
        {"files.lst", CustomerList({ListLine("TOOL.ZIP", c.directory)})},
        {"finddsc.drs", CrLfLines({c.directory, "P:\\L7"})},
        {"P/L7", CrLfLines({"TOOL.ZIP    tool seven"})},
    });
    EXPECT_EQ(outcome.run.exit_code, 0) << outcome.run.err;
    EXPECT_EQ(outcome.letter, LetterWith({"", c.heading, "", "TOOL.ZIP    tool seven"}));
  }
}

TEST(Letter, IsTwentyLinesByteForByte) {
  const Outcome outcome = RunListdesc(Board(CustomerList({})));
  // With no file line the body is empty, so the rule of 80 that ends the fixed text is followed
  // directly by the empty line and the second rule that close the letter.
  const std::string expected =
      "Dear Customer:\r\n\r\n"
      "    This text-file contains the listing of files and\r\n"
      "their descriptions of the files that are on the disks/tapes\r\n"
      "which you have recieved.\r\n\r\n"
      "    In some cases we may have had to omitt one or more\r\n"
      "of the requested files because of problems finding it\r\n"
      "or space limitations on the disks, and in some cases\r\n"
      "where we could not find a file we may have replaced it\r\n"
      "with a different one. But there should not be many (if any)\r\n"
      "cases where we have had to do one of these things.\r\n\r\n"
      "    Thanks for choosing Skyport 4 for your\r\n"
      "         telecommunications needs!\r\n\r\n"
      "        Mira Vandt and Corin Tavish,\r\n"
      "           Main System Operators\r\n\r\n" +
      Dashes(80) + "\r\n\r\n" + Dashes(80) + "\r\n";
  EXPECT_EQ(outcome.letter, expected);
}

// Lists as each edition of the copier writes them: floppies that got nothing, disk numbers
// above one, a 15-character name, a directory path of 40 characters.
TEST(CopierLists, NumberedDirectories) {
  auto board = Board(Fixture("copyorder.lst"));
  // The index holds whole pairs, so a new pair can simply be appended to it.
  board["finddsc.drs"] = kIndex + CrLfLines({"110", "P:\\LISTS\\DIR110"});
  // The wanted entry lies in the middle: BBSLIST.TXT has to be passed over, the line with the
  // leading blank goes with README.TXT, and ZIP.TXT ends the entry because it starts in the first
  // column.
  board["P/LISTS/DIR110"] = CrLfLines(
      {"BBSLIST.TXT  boards", "README.TXT  read me first", " (in the root)", "ZIP.TXT  no"});
  board["P/LISTS/DIR7"] = CrLfLines({"TOOL.ZIP    tool seven", "A23456789012345  fifteen"});
  const Outcome outcome = RunListdesc(board);
  EXPECT_EQ(outcome.run.exit_code, 0) << outcome.run.err;
  // Directory 5 comes back after 7, so it gets a second heading and the entry of GAME.ZIP is
  // copied again. The text 110 has three characters, which gives 20 - 2 = 18 blanks.
  EXPECT_EQ(outcome.letter, LetterWith(Lines({Heading(19, "05"),
                                              kGameFive,
                                              kToolFive,
                                              Heading(18, "110"),
                                              {"README.TXT  read me first", " (in the root)"},
                                              Heading(19, "07"),
                                              {"A23456789012345  fifteen"},
                                              Heading(19, "05"),
                                              kGameFive})));
  EXPECT_EQ(outcome.screen,
            (std::vector<std::string>{kDir5, kDir5, "P:\\LISTS\\DIR110", kDir7, kDir5}));
  EXPECT_FALSE(outcome.list_kept);
}

TEST(CopierLists, DirectoryPaths) {
  // At 40 characters the heading has no blanks left. The index spells the same path in small
  // letters, so its listing is reached only when the lookup ignores letter case.
  const std::string path40 = "D:\\FILES\\UTILITIES\\ARCHIVERS\\DOS\\ZIP123\\";
  auto board = Board(Fixture("copyspcl.lst"));
  board["finddsc.drs"] =
      kIndex + CrLfLines({"d:\\files\\utilities\\archivers\\dos\\zip123\\", "P:\\LISTS\\ZIP"});
  // Replaces the listing from Board, which knows GAME.ZIP only. Both spellings of the directory
  // lead to this one file, so it needs the entries of both groups.
  board["P/LISTS/EXTRA"] = CrLfLines({"GAME.ZIP    game extra", "TOOL.ZIP    tool extra"});
  board["P/LISTS/ZIP"] = CrLfLines({"README.TXT  zip notes"});
  const Outcome outcome = RunListdesc(board);
  EXPECT_EQ(outcome.run.exit_code, 0) << outcome.run.err;
  // The texts differ in letter case: two groups, one listing.
  EXPECT_EQ(outcome.letter, LetterWith(Lines({Heading(15, "C:\\EXTRA\\"),
                                              {"GAME.ZIP    game extra"},
                                              Heading(15, "c:\\extra\\"),
                                              {"TOOL.ZIP    tool extra"},
                                              Heading(0, path40),
                                              {"README.TXT  zip notes"}})));
  EXPECT_EQ(outcome.screen,
            (std::vector<std::string>{"P:\\LISTS\\EXTRA", "P:\\LISTS\\EXTRA", "P:\\LISTS\\ZIP"}));
}

}  // namespace
}  // namespace listdesc_test
