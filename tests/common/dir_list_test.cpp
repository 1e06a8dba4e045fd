// The directory list: the column rules of a data line, the paths built from it, and both
// readers (the copier's table, the checker's export to a file).
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "board/dir_list.hpp"
#include "files/run_context.hpp"
#include "program_runner.hpp"
#include "scoped_environment.hpp"

namespace {

using testing_support::CrLfLines;
using testing_support::TempDir;

// A data line with the given text at columns 2-3, 28, 40-42 and 67 (column 1 is index 0).
std::string DataLine(const std::string& first, char first_drive, const std::string& second,
                     char second_drive) {
  // The replacements below overwrite as many characters as they insert, so the line keeps its 70
  // characters and the later columns don't shift. A column number is its index plus one: index 39
  // is column 40, index 66 is column 67. The dots show up any reader that looks in a wrong column,
  // since they are neither blank nor digit.
  std::string line(70, '.');
  line[0] = ' ';
  line.replace(1, first.size(), first);
  line[27] = first_drive;
  line.replace(39, second.size(), second);
  line[66] = second_drive;
  return line;
}

// Five lines, two of them empty, stand ahead of the first data line.
const std::string kHeader = CrLfLines({"Skyport 4", "", "Dir  Title", "---", ""});

// A blank in column 2 makes the whole line name nothing, even with a good second number. Otherwise
// each half stands alone: a failed number reads as 0 with its ok flag false, while its drive
// letter is still given. In the short line, one blank, two digits and 24 dots put R at index 27,
// which is column 28; columns 40 to 42 are past the end, so the second number fails.
TEST(DirListLine, ColumnRules) {
  const struct {
    const char* what;
    std::string line;
    bool names_first;
    long first;
    bool first_ok;
    char first_drive;
    long second;
    bool second_ok;
    char second_drive;
  } cases[] = {
      {"two digits", DataLine("12", 'N', "105", 'P'), true, 12, true, 'N', 105, true, 'P'},
      {"0 then a digit", DataLine("05", 'N', " 07", 'P'), true, 5, true, 'N', 7, true, 'P'},
      {"blank, 4, 2", DataLine("99", 'N', " 42", 'P'), true, 99, true, 'N', 42, true, 'P'},
      {"blank, blank, 3", DataLine("10", 'N', "  3", 'Q'), true, 10, true, 'N', 3, true, 'Q'},
      {"column 40 digit", DataLine("10", 'N', "7  ", 'Q'), true, 10, true, 'N', 0, false, 'Q'},
      {"not a number", DataLine("1x", 'N', "abc", 'Q'), true, 0, false, 'N', 0, false, 'Q'},
      {"0 then blank", DataLine("0 ", 'N', " 0 ", 'Q'), true, 0, false, 'N', 0, false, 'Q'},
      {"blank in column 2", DataLine("  ", 'N', "105", 'P'), false, 0, false, ' ', 0, false, ' '},
      {"short line: blanks past its end", " 33" + std::string(24, '.') + "R", true, 33, true, 'R',
       0, false, ' '},
      {"empty line", "", false, 0, false, ' ', 0, false, ' '},
  };
  for (const auto& c : cases) {
    const board::DirListLine got = board::ParseDirListLine(c.line);
    EXPECT_EQ(got.names_first, c.names_first) << c.what;
    // The expected numbers and drives of such a line are only fillers in the table and are not
    // compared.
    if (!c.names_first) continue;
    EXPECT_EQ(got.first, c.first) << c.what;
    EXPECT_EQ(got.first_ok, c.first_ok) << c.what;
    EXPECT_EQ(got.first_drive, c.first_drive) << c.what;
    EXPECT_EQ(got.second, c.second) << c.what;
    EXPECT_EQ(got.second_ok, c.second_ok) << c.what;
    EXPECT_EQ(got.second_drive, c.second_drive) << c.what;
  }
}

TEST(DirListLine, Paths) {
  EXPECT_EQ(board::DirectoryPath('N', 7).view(), "N:\\7\\");
  EXPECT_EQ(board::DirectoryPath('P', 105).view(), "P:\\105\\");
  // Number 96 becomes UP on drive N alone; the lower-case n and drive P below keep the plain
  // number.
  EXPECT_EQ(board::DirectoryPath('N', 96).view(), "N:\\UP\\");
  EXPECT_EQ(board::DirectoryPath('n', 96).view(), "n:\\96\\");
  EXPECT_EQ(board::DirectoryPath('P', 96).view(), "P:\\96\\");
  EXPECT_EQ(board::DirectoryPath('?', 3).view(), "?:\\3\\");
}

class DirListFile : public ::testing::Test {
 protected:
  // The export is handed no path to the list, so its cases rely on this drive mapping together
  // with the place Write puts the file.
  void SetUp() override { env.Set("DOS_DRIVE_R", board.path()); }
  std::string Write(const std::string& bytes) {
    board.Write("ARLO/DIRLIST", bytes);
    return (board / "ARLO/DIRLIST").string();
  }
  TempDir board;
  testing_support::ScopedEnvironment env;
  files::RunContext run;  // what the list is read through
};

TEST_F(DirListFile, TableEntriesAndTheLastCleanNumber) {
  const std::string list =
      kHeader + CrLfLines({DataLine("05", 'N', "105", 'P'), DataLine("96", 'N', "  7", 'N'),
                           DataLine("  ", 'N', " 42", 'P'), DataLine("12", 'P', "111", 'P'),
                           DataLine("96", 'Q', "  0", 'Q'), DataLine("12", 'R', "   ", 'R'),
                           " 55" + std::string(24, '.') + "S"});
  board::DirPathTable<10> table;
  // The result is the last number that converted, not the largest: 105 and 111 come earlier, yet
  // 55 is returned.
  EXPECT_EQ(board::ReadDirList(run, Write(list), table), 55);
  EXPECT_EQ(table.Path(5), "N:\\5\\");
  EXPECT_EQ(table.Path(105), "P:\\105\\");
  EXPECT_EQ(table.Path(96), "Q:\\96\\");  // named twice: the later one stays
  EXPECT_EQ(table.Path(7), "N:\\7\\");
  EXPECT_EQ(table.Path(42), "");  // its line names nothing
  // Drive P named 12 first and drive R named it again; the failed second field on R's line does
  // not undo its first.
  EXPECT_EQ(table.Path(12), "R:\\12\\");
  EXPECT_EQ(table.Path(55), "S:\\55\\");
  // 111 was on a clean line but lies outside the table, so it is dropped, and asking for it or for
  // a negative number gives an empty path.
  for (long n : {0L, 111L, 65535L, -3L}) EXPECT_EQ(table.Path(n), "") << n;  // no entry
  for (long n : {1, 2, 41, 43, 110}) EXPECT_EQ(table.Path(n), "") << n;
}

TEST_F(DirListFile, TheCopiersTableFromDirlistInTheCurrentDirectory) {
  board.Write("HERE/DIRLIST", kHeader + CrLfLines({DataLine("07", 'N', "105", 'P')}));
  // LoadDirList takes no path, so the working directory must already be HERE when it is called.
  const testing_support::ScopedWorkingDirectory here(board / "HERE");
  board::DirPathTable<10> table;
  board::LoadDirList(run, table);
  EXPECT_EQ(table.Path(7), "N:\\7\\");
  EXPECT_EQ(table.Path(105), "P:\\105\\");
}

// Line n of the output holds the path of number n, and numbers not named give empty lines. The
// last clean number sets the length, up to 110 lines. With 2 and then 1 as the clean numbers, one
// line is written and the path of 2 is left out; a last number of -5 leaves the file empty
// although 1 was named.
TEST_F(DirListFile, ExportWritesLinesOneToTheLastCleanNumber) {
  const struct {
    const char* what;
    std::string list;
    std::string usef;
  } cases[] = {
      {"header only", kHeader, ""},
      {"fewer than 5 lines", "a\r\nb\r\n", ""},
      {"empty file", "", ""},
      {"55 and 110 last",
       kHeader + CrLfLines({DataLine("03", 'N', " 96", 'N'), DataLine("55", 'P', "110", 'P')}),
       [] {
         std::vector<std::string> lines(110);
         // Index n - 1 holds the path of number n, so 3 goes to index 2 and 110 to index 109.
         lines[2] = "N:\\3\\";
         lines[95] = "N:\\UP\\";
         lines[54] = "P:\\55\\";
         lines[109] = "P:\\110\\";
         return CrLfLines(lines);
       }()},
      {"last clean number from the first half",
       kHeader + CrLfLines({DataLine("04", 'N', "abc", 'N')}), CrLfLines({"", "", "", "N:\\4\\"})},
      {"failed fields keep the last clean number",
       kHeader + CrLfLines({DataLine("02", 'N', "  1", 'P'), DataLine("x ", 'N', "   ", 'N')}),
       CrLfLines({"P:\\1\\"})},
      {"above 110: 110 lines", kHeader + CrLfLines({DataLine("01", 'N', "999", 'N')}),
       CrLfLines([] {
         std::vector<std::string> lines(110);
         lines[0] = "N:\\1\\";
         return lines;
       }())},
      {"negative: nothing", kHeader + CrLfLines({DataLine("01", 'N', " -5", 'N')}), ""},
  };
  for (const auto& c : cases) {
    // Each case replaces the list of the case before, while the output goes to a fresh directory.
    Write(c.list);
    TempDir here;
    const std::string out = (here / "usef.txt").string();
    board::ExportDirList(run, out);
    EXPECT_EQ(testing_support::ReadFile(out), c.usef) << c.what;
  }
}

}  // namespace
