// The files a program makes for itself under a fixed name ("usef.txt" of checkorder, "USE.TXT"
// of the copier and of the interpreter's "> USE.TXT") are never written through a symbolic
// link or a hard link planted under that name: the link is replaced, and what it leads to
// stays as it was.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.hpp"

namespace failure_test {
namespace {

namespace fs = std::filesystem;
using testing_support::CrLfLines;
using testing_support::RunResult;
using testing_support::RunSpec;
using testing_support::TempDir;

std::string DirList() {
  std::string line(70, ' ');
  line[1] = '0';
  line[2] = '1';
  line[27] = 'N';
  return CrLfLines({"", "", "", "", "", line});
}

struct LinkCase {
  const char* what;
  const char* planted;  // the fixed name, in the working directory
  std::string program;
  std::vector<std::string> args;
  std::string input = "";  // the keyboard
};

struct TargetCase {
  const char* what;
  bool exists;        // the link leads to a file, or to nothing (then nothing may be made there)
  bool hard = false;  // a second name of the file, not a symbolic link
};

TEST(PlantedLink, IsReplacedNeverWrittenThrough) {
  const LinkCase runs[] = {
      {"checkorder's usef.txt", "usef.txt", "checkorder", {"order.txt", "found.txt"}},
      {"the copier's USE.TXT", "USE.TXT", "copyorder", {}, "1\norder.txt\nA:\n"},
      {"the interpreter's > USE.TXT",
       "use.txt",
       "COMMAND.COM",
       {"/c copy N:\\1\\GAME.ZIP A: > USE.TXT"}},
  };
  const TargetCase targets[] = {
      {"to a file", true}, {"to nothing", false}, {"to a file, a hard link", true, true}};
  for (const LinkCase& c : runs) {
    for (const TargetCase& t : targets) {
      const TempDir dir;
      dir.Write("work/order.txt", CrLfLines({"GAME.ZIP", "1"}));
      dir.Write("work/DIRLIST", DirList());
      dir.Write("R/ARLO/DIRLIST", DirList());
      dir.Write("N/1/GAME.ZIP", "game");
      fs::create_directories(dir / "A");
      fs::create_symlink(testing_support::BinPath("COMMAND.COM"), dir / "work/COMMAND.COM");
      if (t.exists) dir.Write("victim", "the operator's file\r\n");
      if (t.hard)
        fs::create_hard_link(dir / "victim", dir / "work" / c.planted);
      else
        fs::create_symlink(dir / "victim", dir / "work" / c.planted);
      RunSpec spec;
      spec.program = c.program;
      spec.args = c.args;
      spec.input = c.input;
      spec.cwd = dir / "work";
      spec.env = {{"DOS_DRIVE_R", (dir / "R").string()},
                  {"DOS_DRIVE_N", (dir / "N").string()},
                  {"DOS_DRIVE_A", (dir / "A").string()},
                  {"TOOLKIT_PAUSE_SCALE", "0"}};
      const RunResult run = testing_support::Run(spec);
      const std::string what = std::string(c.what) + ", a link " + t.what;
      EXPECT_EQ(run.exit_code, 0) << what << "\n" << run.out << run.err;
      if (c.program != "checkorder") { EXPECT_EQ(dir.Read("A/GAME.ZIP"), "game") << what; }
      if (t.exists)
        EXPECT_EQ(dir.Read("victim"), "the operator's file\r\n") << what;
      else
        EXPECT_FALSE(dir.Exists("victim")) << what;
      // Where the name is left behind, it is a file of its own.
      const fs::path left = dir / "work" / c.planted;
      if (fs::is_symlink(fs::symlink_status(left)))
        ADD_FAILURE() << what << ": the link is still there";
      if (t.hard && fs::exists(left) && fs::hard_link_count(left) != 1)
        ADD_FAILURE() << what << ": the name still shares its file";
    }
  }
}

}  // namespace
}  // namespace failure_test
