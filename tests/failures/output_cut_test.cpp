// The interpreter's "> USE.TXT" writes an old file over in place and cuts it where the output
// ends. A cut that fails (ftruncate or lseek refused, here by the preloaded fault library) is
// told on standard error and in the exit code, never an exit 0 over a file that keeps an
// earlier output's tail after the new message. A file longer than a copy's message is cut to
// it at the open, so that nothing is left to cut after a copy that arrives; where the end
// cannot be told even so, the exit code stays the copy's (it arrived, and must not be copied
// again) and the failure is told on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "program_runner.hpp"

namespace failure_test {
namespace {

using testing_support::RunResult;
using testing_support::RunSpec;
using testing_support::TempDir;

constexpr const char* kInterposable = "COMMAND.COM.interposable";
const std::string kOldFailure = "Insufficient disk space\r\n        0 file(s) copied\r\n";

struct CutCase {
  const char* what;
  std::string line;
  std::string old_use_txt;
  const char* failed_call;  // the last call of this kind fails with EIO
  std::string use_txt;      // USE.TXT after the run
  bool copied;              // A:\GAME.ZIP is there
  int exit_code = 1;
};

// `fault_dir`: the library's own directory, a fresh one for each run (its counts go on from
// one run to the next).
RunSpec Spec(const TempDir& dir, const std::string& line, const std::string& fault_dir,
             std::map<std::string, std::string> fault) {
  RunSpec spec;
  spec.program = kInterposable;
  spec.args = {line};
  spec.cwd = dir / "work";
  spec.env = {{"DOS_DRIVE_N", (dir / "N").string()},
              {"DOS_DRIVE_A", (dir / "A").string()},
              {"LD_PRELOAD", FAULT_LIBRARY},
              {"FAULT_DIR", (dir / fault_dir).string()}};
  spec.env.insert(fault.begin(), fault.end());
  return spec;
}

// The number of the last call of `kind` that a run makes, counted by the fault library.
long LastCallOf(const TempDir& dir, const CutCase& c) {
  testing_support::Run(Spec(dir, c.line, "count", {{"FAULT_MODE", "count"}}));
  std::ifstream calls(dir / "count" / (std::string("calls.") + kInterposable));
  long number = 0, last = 0;
  for (std::string kind; std::getline(calls, kind);) {
    ++number;
    if (kind == c.failed_call) last = number;
  }
  return last;
}

TEST(OutputCut, AFailedCutIsToldAndFailsTheCommand) {
  const CutCase cases[] = {
      // A file longer than a copy's message is cut to it before the copy starts: the copy is
      // then not made at all.
      {"the cut of an old, longer file before the copy", "/c copy N:\\GAME.ZIP A: > USE.TXT",
       kOldFailure, "ftruncate", kOldFailure, false},
      // Nothing written: the whole old file goes at the end.
      {"the cut at the end", "/c > USE.TXT", "old output\r\n", "ftruncate", "old output\r\n",
       false},
      {"where the output ended, not known", "/c > USE.TXT", "old output\r\n", "lseek",
       "old output\r\n", false},
      {"where a copy's message ended, not known", "/c copy N:\\GAME.ZIP A: > USE.TXT", "old\r\n",
       "lseek", "        1 file(s) copied\r\n", true, 0},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    dir.Write("N/GAME.ZIP", "game");
    dir.Write("A/.keep", "");
    dir.Write("count/.keep", "");
    dir.Write("fail/.keep", "");
    dir.Write("work/USE.TXT", c.old_use_txt);
    const long call = LastCallOf(dir, c);
    ASSERT_GT(call, 0) << "no " << c.failed_call << " was made";
    dir.Write("work/USE.TXT", c.old_use_txt);
    std::filesystem::remove(dir / "A/GAME.ZIP");
    const RunResult run = testing_support::Run(Spec(dir, c.line, "fail",
                                                    {{"FAULT_MODE", "fail"},
                                                     {"FAULT_PROGRAM", kInterposable},
                                                     {"FAULT_CALL", std::to_string(call)},
                                                     {"FAULT_ERRNO", "EIO"}}));
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
    EXPECT_NE(run.err.find("USE.TXT"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Input/output error"), std::string::npos) << run.err;
    EXPECT_EQ(dir.Read("work/USE.TXT"), c.use_txt);
    EXPECT_EQ(dir.Exists("A/GAME.ZIP"), c.copied);
  }
}

}  // namespace
}  // namespace failure_test
