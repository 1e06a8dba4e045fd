// A file that another program cuts short while it is read is the read error it is, never its
// end: the interpreter's copy does not arrive ("Read fault", nothing under the name, an old
// file there as it was), and the programs stop with 100 naming the file, their outputs and
// their inputs as they were. The cut comes right after the program's first read (or mapping,
// or copy) of the file, from a preloaded library that stands for the other program.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "customer_list_text.hpp"
#include "program_runner.hpp"

namespace failure_test {
namespace {

using testing_support::CrLfLines;
using testing_support::RunResult;
using testing_support::RunSpec;
using testing_support::TempDir;

constexpr const char* kInterposable = "COMMAND.COM.interposable";

// A directory list naming directory 1 on drive N: five heading lines, then the line.
std::string DirList() {
  std::string line(70, ' ');
  line[1] = '0';
  line[2] = '1';
  line[27] = 'N';
  return CrLfLines({"", "", "", "", "", line});
}

// Lines of names enough to fill more than a page and more than a read.
std::string ManyLines(const std::string& stem, int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(stem + std::to_string(i));
  return CrLfLines(lines);
}

struct CutCase {
  const char* what;
  std::string program;
  std::vector<std::string> args;
  const char* cut;  // under the board, the file cut short while it is read
  long cut_to;      // its size after the cut; below 0, that many bytes less than it had
  int exit_code;
  std::string use_txt;                      // work/USE.TXT after the run ("" none)
  std::map<std::string, std::string> kept;  // files under the board as they must stay
  std::vector<std::string> absent;          // files the run must not leave
};

// What each case starts from.
void Board(const TempDir& dir, const std::string& big) {
  dir.Write("N/1/BIG.ZIP", big);
  dir.Write("A/OLD.ZIP", "old copy");
  dir.Write("work/names.txt", ManyLines("NAME", 3000));
  dir.Write("work/lookup.txt", ManyLines("NAME", 20000));  // more than pairpick's read takes
  dir.Write("work/out.txt", "the old output\r\n");
  dir.Write("work/order.txt", ManyLines(std::string(60, 'G'), 100));  // the most an order has
  dir.Write("work/found.txt", "the old found list\r\n");
  dir.Write("work/DIRLIST", DirList());
  dir.Write("R/ARLO/DIRLIST", DirList());
  std::vector<std::string> list = testing_support::kCustomerListHeading;
  list.push_back(std::string(64, '-'));
  for (int i = 0; i < 2500; ++i)  // more than listdesc's read takes
    list.push_back(testing_support::CustomerListLine("GAME" + std::to_string(i) + ".ZIP", "5", 1));
  dir.Write("work/files.lst", CrLfLines(list));
  dir.Write("work/finddsc.drs", CrLfLines({"5", "N:\\LIST5"}));
  dir.Write("N/LIST5", "GAME1.ZIP  a game\r\n");
  dir.Write("work/files.dsc", "the old letter\r\n");
}

TEST(CutShortWhileRead, IsAReadErrorNeverTheEnd) {
  std::string big;
  for (int i = 0; big.size() < 3145805; ++i) big += "block " + std::to_string(i) + "\r\n";
  big.resize(3145805);
  const CutCase cases[] = {
      {"the interpreter's copy",
       kInterposable,
       {"/c copy N:\\1\\BIG.ZIP A: > USE.TXT"},
       "N/1/BIG.ZIP",
       1048586,
       1,
       "Read fault\r\n        0 file(s) copied\r\n",
       {{"A/OLD.ZIP", "old copy"}},
       {"A/BIG.ZIP"}},
      {"the interpreter's copy over an old file",
       kInterposable,
       {"/c copy N:\\1\\BIG.ZIP A:\\OLD.ZIP > USE.TXT"},
       "N/1/BIG.ZIP",
       1048586,
       1,
       "Read fault\r\n        0 file(s) copied\r\n",
       {{"A/OLD.ZIP", "old copy"}},
       {}},
      // pairpick and listdesc read through a buffer: the cut lands past their first read.
      {"pairpick's lookup",
       "pairpick",
       {"names.txt", "lookup.txt", "out.txt"},
       "work/lookup.txt",
       100000,
       100,
       "",
       {{"work/out.txt", "the old output\r\n"}},
       {}},
      {"listdesc's files.lst",
       "listdesc",
       {},
       "work/files.lst",
       70000,
       100,
       "",
       {{"work/files.dsc", "the old letter\r\n"}},
       {}},
      // checkorder's first read takes all of its order: the file is shorter at its end.
      {"checkorder's order",
       "checkorder",
       {"order.txt", "found.txt"},
       "work/order.txt",
       -5,
       100,
       "",
       {{"work/found.txt", "the old found list\r\n"}},
       {}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    Board(dir, big);
    const long size = static_cast<long>(std::filesystem::file_size(dir / c.cut));
    const long cut_to = c.cut_to < 0 ? size + c.cut_to : c.cut_to;
    RunSpec spec;
    spec.program = c.program;
    spec.args = c.args;
    spec.cwd = dir / "work";
    spec.close_stdin = true;
    spec.env = {{"DOS_DRIVE_R", (dir / "R").string()},
                {"DOS_DRIVE_N", (dir / "N").string()},
                {"DOS_DRIVE_A", (dir / "A").string()},
                {"TOOLKIT_PAUSE_SCALE", "0"},
                {"LD_PRELOAD", CUT_ONCE_LIBRARY},
                {"CUT_FILE", std::filesystem::canonical(dir / c.cut).string()},
                {"CUT_TO", std::to_string(cut_to)},
                {"CUT_NOTE", (dir / "cut").string()}};
    const RunResult run = testing_support::Run(spec);
    ASSERT_TRUE(dir.Exists("cut")) << "the file was never read\n" << run.out << run.err;
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
    if (c.exit_code == 100) {
      EXPECT_NE(run.out.find("Runtime error 100 at "), std::string::npos) << run.out;
      const std::string name = std::filesystem::path(c.cut).filename().string();
      EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("cut short while it was being read"), std::string::npos) << run.err;
      // listdesc erases the list only once the letter is whole.
      EXPECT_TRUE(dir.Exists(c.cut)) << "the input was taken away";
    }
    if (!c.use_txt.empty()) { EXPECT_EQ(dir.Read("work/USE.TXT"), c.use_txt); }
    for (const auto& [name, bytes] : c.kept) EXPECT_TRUE(dir.Read(name) == bytes) << name;
    for (const std::string& name : c.absent) EXPECT_FALSE(dir.Exists(name)) << name;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "A"))
      EXPECT_NE(entry.path().filename().string().front(), '.') << "left " << entry.path();
  }
}

}  // namespace
}  // namespace failure_test
