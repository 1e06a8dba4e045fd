// Starting a child: the name resolves like any DOS name, the tail is one argument cut at 126
// characters, the environment is inherited, and a start that fails says why.
#include "names/program_by_name.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "names/names.hpp"
#include "program_runner.hpp"
#include "scoped_environment.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::CrLfLines;
using testing_support::TempDir;

// The probe linked into a directory of the test's own under a DOS-like name.
class ProbeDir {
 public:
  // The probe is reached through a symlink, so the tests start it under a DOS-like name without
  // copying the binary. PROBE_OUT travels to the child by environment inheritance, and PROBE_VALUE
  // is cleared so that a value from the surrounding shell cannot replace the expected "(unset)".
  ProbeDir() {
    fs::create_symlink(COMMAND_TEST_PROBE, dir_ / "PROBE.COM");
    env_.Set("PROBE_OUT", dir_ / "probe.out");
    env_.Unset("PROBE_VALUE");
  }
  // Joins the spelling as given and does not check that it exists, so a test can pass a letter
  // case that differs from the link's.
  std::string Name(const std::string& spelling) const { return (dir_ / spelling).string(); }
  // Argument count, first argument, $PROBE_VALUE, the child's handling of Ctrl-C.
  std::string Seen() const { return dir_.Exists("probe.out") ? dir_.Read("probe.out") : ""; }
  const TempDir& dir() const { return dir_; }
  // The probe's variables, given back as they were when the directory goes.
  testing_support::ScopedEnvironment& env() { return env_; }

 private:
  // Declared before env_ and so destroyed after it: the variables are restored first, then the
  // directory they point into goes.
  TempDir dir_;
  testing_support::ScopedEnvironment env_;
};

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct TailCase {
  const char* name;
  std::string tail;
  std::string arrives;
};
void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }

// In the last case the cut falls inside the b's: 120 a's and 80 b's make 200 characters, and the
// first 126 are the 120 a's and 6 b's.
const TailCase kTails[] = {
    {"copy_line", "/c copy N:\\12\\GAME.ZIP A: > USE.TXT", "/c copy N:\\12\\GAME.ZIP A: > USE.TXT"},
    {"blanks_stay_in_one_argument", "  a  b  ", "  a  b  "},
    {"empty", "", ""},
    {"exactly_126", std::string(126, 'x'), std::string(126, 'x')},
    {"200_cut_to_126", std::string(120, 'a') + std::string(80, 'b'),
     std::string(120, 'a') + std::string(6, 'b')},
};

class TailTest : public testing::TestWithParam<TailCase> {};

TEST_P(TailTest, ChildGetsTheTailAsItsOneArgument) {
  names::Names names;
  const ProbeDir probe;
  const run::ProgramRun run =
      names::RunProgram(names, probe.Name("PROBE.COM"), GetParam().tail, {});
  EXPECT_TRUE(run.started) << run.reason;
  EXPECT_EQ(run.code, 0);
  // The count is 2 for an empty tail too: the program's name plus one empty argument. The probe
  // prints an empty second line whether that argument is empty or absent, so only the count tells
  // the two apart.
  EXPECT_EQ(probe.Seen(), "2\n" + GetParam().arrives + "\n(unset)\ninterrupt default\n");
}

INSTANTIATE_TEST_SUITE_P(Tails, TailTest, testing::ValuesIn(kTails),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ProgramStart, NameIsMatchedCaseBlind) {
  names::Names names;
  const ProbeDir probe;
  const run::ProgramRun run = names::RunProgram(names, probe.Name("Probe.com"), "x", {});
  EXPECT_TRUE(run.started) << run.reason;
  EXPECT_EQ(probe.Seen(), "2\nx\n(unset)\ninterrupt default\n");
}

TEST(ProgramStart, EnvironmentReachesTheChild) {
  names::Names names;
  ProbeDir probe;
  probe.env().Set("PROBE_VALUE", "handed down");
  const run::ProgramRun run = names::RunProgram(names, probe.Name("PROBE.COM"), "x", {});
  EXPECT_TRUE(run.started) << run.reason;
  EXPECT_EQ(probe.Seen(), "2\nx\nhanded down\ninterrupt default\n");
}

// This program's own Ctrl-C handling is not what the child starts with.
TEST(ProgramStart, ChildStartsWithCtrlCAsTheSystemGivesIt) {
  names::Names names;
  const ProbeDir probe;
  struct sigaction noted {
  }, saved{};
  noted.sa_handler = [](int) {};
  sigemptyset(&noted.sa_mask);
  sigaction(SIGINT, &noted, &saved);
  const run::ProgramRun run = names::RunProgram(names, probe.Name("PROBE.COM"), "x", {});
  struct sigaction after {};
  // One call does two things: it puts back the handler from before the test and reports in "after"
  // the one in force since the run, which the last check compares.
  sigaction(SIGINT, &saved, &after);
  EXPECT_TRUE(run.started) << run.reason;
  EXPECT_EQ(probe.Seen(), "2\nx\n(unset)\ninterrupt default\n");
  EXPECT_EQ(after.sa_handler, noted.sa_handler);  // and this program has it back
}

// The probe's exit code 2 is also the code of a start whose file is missing, so the two could be
// confused. A child that ran and failed still counts as started, with code 0 and no reason.
TEST(ProgramStart, ChildResultIsNotTakenForAFailedStart) {
  names::Names names;
  ProbeDir probe;
  probe.env().Unset("PROBE_OUT");  // the probe then fails with exit code 2
  const run::ProgramRun run = names::RunProgram(names, probe.Name("PROBE.COM"), "x", {});
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.reason, "");
}

TEST(ProgramStart, NoSearchAlongPath) {
  names::Names names;
  const TempDir elsewhere;
  fs::create_symlink(COMMAND_TEST_PROBE, elsewhere / "PROBE.COM");
  // Declared outside the block so that PATH is restored before the result is checked.
  run::ProgramRun run;
  {
    testing_support::ScopedEnvironment env;
    env.Set("PATH", elsewhere.path());
    run = names::RunProgram(names, "PROBE.COM", "x", {});
  }
  EXPECT_FALSE(run.started);
  EXPECT_EQ(run.code, 2);
}

struct FailedStartCase {
  const char* name;
  std::string program;       // relative to a fresh directory, or a drive name
  std::string file_content;  // written as BAD.COM when not empty
  // Used only when file_content is written.
  unsigned mode;
  int code;
  std::string reason_holds;
};
void PrintTo(const FailedStartCase& c, std::ostream* os) { *os << c.name; }

// Each BAD.COM case has a single fault: the first has a script's opening line but no execute bit
// (code 5), the second has the execute bit but content that cannot be run (code 11). A missing
// file gives 2, a missing directory or unmapped drive 3.
const FailedStartCase kFailedStarts[] = {
    {"missing_file", "NOPROG.COM", "", 0, 2, "NOPROG.COM"},
    {"missing_directory", "NODIR\\PROG.COM", "", 0, 3, "NODIR"},
    {"unmapped_drive", "Q:\\PROG.COM", "", 0, 3, "DOS_DRIVE_Q"},
    {"not_executable", "BAD.COM", "#!/bin/sh\n", 0644, 5, "BAD.COM"},
    {"not_a_program", "BAD.COM", "neither a program nor a script\n", 0755, 11, "BAD.COM"},
};

class FailedStartTest : public testing::TestWithParam<FailedStartCase> {};

TEST_P(FailedStartTest, CallerLearnsWhy) {
  names::Names names;
  const FailedStartCase& c = GetParam();
  const TempDir dir;
  if (!c.file_content.empty()) {
    dir.Write("BAD.COM", c.file_content);
    ::chmod((dir / "BAD.COM").c_str(), c.mode);
  }
  testing_support::ScopedEnvironment env;
  // Keeps a Q drive mapped in the surrounding environment from changing the unmapped_drive case.
  env.Unset("DOS_DRIVE_Q");
  const std::string name =
      c.program.find(':') != std::string::npos ? c.program : (dir / c.program).string();
  const run::ProgramRun run = names::RunProgram(names, name, "/c copy A B > USE.TXT", {});
  EXPECT_FALSE(run.started);
  EXPECT_EQ(run.code, c.code) << run.reason;
  EXPECT_NE(run.reason.find(c.reason_holds), std::string::npos) << run.reason;
  EXPECT_EQ(run.reason.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedStartTest, testing::ValuesIn(kFailedStarts),
                         [](const auto& test) { return std::string(test.param.name); });

// The whole road as the copier takes it: COMMAND.COM from the working directory, through a
// link, its output in USE.TXT.
TEST(ProgramStart, CopierStartsTheInterpreterThroughALink) {
  names::Names names;
  const TempDir dir;
  dir.Write("board/GAME.ZIP", "game");
  fs::create_directories(dir / "floppy");
  fs::create_symlink(testing_support::BinPath("COMMAND.COM"), dir / "COMMAND.COM");
  testing_support::ScopedEnvironment env;
  env.Set("DOS_DRIVE_A", dir / "floppy");
  env.Set("DOS_DRIVE_N", dir / "board");
  // An absolute path, because the child is not started in this directory and a bare USE.TXT would
  // land elsewhere.
  const std::string use_txt = (dir / "USE.TXT").string();
  const run::ProgramRun run = names::RunProgram(names, dir.path().string() + "/Command.com",
                                                "/c copy N:\\GAME.ZIP A: > " + use_txt, {});
  // This says only that the interpreter ran; whether the copy succeeded shows in USE.TXT and on
  // the floppy.
  EXPECT_TRUE(run.started) << run.reason;
  EXPECT_EQ(dir.Read("USE.TXT"), CrLfLines({"        1 file(s) copied"}));
  EXPECT_EQ(dir.Read("floppy/GAME.ZIP"), "game");
}

}  // namespace
