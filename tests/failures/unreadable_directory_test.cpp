// A board directory that may be searched but not read (mode 0311): a name there as spelled is
// found, but of any other name nothing is known. The checkers and the copier stop with the
// access stop naming the directory; they never report such a name "not found".
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runner.hpp"

namespace failure_test {
namespace {

using testing_support::CrLfLines;
using testing_support::RunResult;
using testing_support::RunSpec;
using testing_support::TempDir;

// A directory list naming directory 1 on drive N: five heading lines, then the line.
std::string DirList() {
  std::string line(70, ' ');
  line[1] = '0';
  line[2] = '1';
  line[27] = 'N';
  return CrLfLines({"", "", "", "", "", line});
}

struct UnreadableCase {
  const char* program;
  std::vector<std::string> args;
  std::string input;     // the keyboard
  const char* left_out;  // a file the run must not have made (a "not found" report)
};

TEST(UnreadableDirectory, IsTheAccessStopNamingIt) {
  if (::geteuid() == 0 && !testing_support::WhyNotUnprivileged().empty())
    GTEST_SKIP() << testing_support::WhyNotUnprivileged();
  const UnreadableCase cases[] = {
      {"checkorder", {"order.txt", "found.txt"}, "", "findfil.not"},
      {"copyorder", {}, "1\norder.txt\nA:\n", "KOPALO.TXT"},
  };
  for (const UnreadableCase& c : cases) {
    const std::string what = c.program;
    const TempDir dir;
    // A name and a directory number: checkorder looks both up as names, the copier takes
    // the pair.
    dir.Write("work/order.txt", CrLfLines({"MISSING.ZIP", "1"}));
    dir.Write("work/DIRLIST", DirList());
    dir.Write("R/ARLO/DIRLIST", DirList());
    dir.Write("N/1/GAME.ZIP", "game");
    ::mkdir((dir / "A").c_str(), 0777);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod((dir / "work").c_str(), 0777);
    ::chmod((dir / "A").c_str(), 0777);
    ::chmod((dir / "N/1").c_str(), 0311);  // searchable, not readable, by its owner too
    RunSpec spec;
    spec.program = c.program;
    spec.args = c.args;
    spec.input = c.input;
    spec.cwd = dir / "work";
    spec.env = {{"DOS_DRIVE_R", (dir / "R").string()},
                {"DOS_DRIVE_N", (dir / "N").string()},
                {"DOS_DRIVE_A", (dir / "A").string()},
                {"TOOLKIT_PAUSE_SCALE", "0"}};
    if (::geteuid() == 0) testing_support::RunAsUnprivileged(spec);
    const RunResult run = testing_support::Run(spec);
    EXPECT_EQ(run.exit_code, 5) << what << "\n" << run.out << run.err;
    EXPECT_NE(run.out.find("Runtime error 005 at "), std::string::npos) << what << run.out;
    EXPECT_NE(run.err.find("read the directory \"" + (dir / "N/1").string() + "\""),
              std::string::npos)
        << what << ": " << run.err;
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << what << run.err;
    EXPECT_FALSE(dir.Exists(std::string("work/") + c.left_out)) << what;
  }
}

}  // namespace
}  // namespace failure_test
