// A system call that a signal cuts short (EINTR) is made again: the run goes on as if
// nothing had happened. Each program's first call of the kind is made to fail once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_library.hpp"
#include "program_runner.hpp"

namespace failure_test {
namespace {

using testing_support::CrLfLines;
using testing_support::RunResult;
using testing_support::RunSpec;
using testing_support::TempDir;

struct InterruptedCase {
  const char* what;
  const char* call;  // the C library function cut short once
  std::string program;
  std::vector<std::string> args;
  const char* made;  // a file under the board the run makes, and its bytes
  std::string bytes;
};

// COMMAND.COM is linked fully static, so nothing can be preloaded into it: its calls are cut
// short in the same interpreter linked dynamically.
constexpr const char* kInterposable = "COMMAND.COM.interposable";

TEST(InterruptedCall, IsMadeAgain) {
  const std::string game = "game bytes";
  const InterruptedCase cases[] = {
      // pairpick's output and the found lists are written whole, never emptied in place.
      {"checkspecial's report cut at its Ctrl-Z",
       "ftruncate",
       "checkspecial",
       {"order.txt", "found.txt"},
       "work/found.txt",
       ""},
      {"checkorder's export emptied",
       "ftruncate",
       "checkorder",
       {"order.txt", "found.txt"},
       "work/found.txt",
       ""},
      {"the interpreter's > USE.TXT opened",
       "open",
       kInterposable,
       {"/c copy N:\\1\\GAME.ZIP A: > USE.TXT"},
       "A/GAME.ZIP",
       game},
      {"the interpreter's > USE.TXT put in place",
       "dup2",
       kInterposable,
       {"/c copy N:\\1\\GAME.ZIP A: > USE.TXT"},
       "A/GAME.ZIP",
       game},
  };
  for (const InterruptedCase& c : cases) {
    const TempDir dir;
    dir.Write("work/names.txt", "A\r\n");
    dir.Write("work/lookup.txt", "A\r\nB\r\n");
    dir.Write("work/out.txt", "an old output that is longer\r\n");
    dir.Write("work/order.txt", "NOTHERE.ZIP\r\n");
    dir.Write("work/found.txt", "an old found list\r\n");
    dir.Write("work/FINDSPC.DRS", "");
    dir.Write("work/findspc.not", "an old report\r\n\x1A");
    dir.Write("R/ARLO/DIRLIST", "");
    dir.Write("N/1/GAME.ZIP", game);
    dir.Write("A/.keep", "");
    RunSpec spec;
    spec.program = c.program;
    spec.args = c.args;
    spec.cwd = dir / "work";
    spec.env = testing_support::FailCallOfKind(dir / "faults", c.program, c.call, "1", "EINTR");
    spec.env["DOS_DRIVE_R"] = (dir / "R").string();
    spec.env["DOS_DRIVE_N"] = (dir / "N").string();
    spec.env["DOS_DRIVE_A"] = (dir / "A").string();
    const RunResult run = testing_support::Run(spec);
    ASSERT_TRUE(dir.Exists("faults/fired")) << c.what << ": the call was never made";
    EXPECT_EQ(run.exit_code, 0) << c.what << "\n" << run.out << run.err;
    EXPECT_EQ(dir.Read(c.made), c.bytes) << c.what;
    if (c.program == kInterposable) {
      EXPECT_EQ(dir.Read("work/USE.TXT"), "        1 file(s) copied\r\n") << c.what;
    }
  }
}

}  // namespace
}  // namespace failure_test
