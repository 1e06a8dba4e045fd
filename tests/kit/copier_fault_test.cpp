// The copier stopped by SIGTERM or a hang-up while its interpreter copies: the interpreter is
// told to stop too and has ended when the copier has, so no copy arrives after the run was
// stopped; files.lst and KOPALO.TXT keep every line written, and the terminal is given back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "copier_desk.hpp"

namespace {

namespace fs = std::filesystem;
using copier_test::Copier;
using copier_test::Desk;

struct StopCase {
  const char* what;
  bool hang_up;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }

class StoppedMidCopy : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedMidCopy, TheInterpreterEndsWithTheCopier) {
  Desk desk;
  desk.Write("order.txt", copier_test::Order({"NOSUCH.ZIP", "12", "GAME.ZIP", "12"}));
  // The copy that never ends by itself.
  fs::remove(desk.path() / "COMMAND.COM");
  fs::create_symlink(testing_support::BinPath("interpreter_stand_in"), desk.path() / "COMMAND.COM");

  Copier copier(desk);
  ASSERT_TRUE(copier.Menu("1"));
  ASSERT_TRUE(copier.FileName("order.txt"));
  ASSERT_TRUE(copier.Floppy("A:"));
  const fs::path started = desk.path() / "started";
  ASSERT_TRUE(copier.t().WaitUntil([&] {
    return fs::exists(started) && fs::file_size(started) > 0;
  })) << copier.Screen();
  const pid_t interpreter = std::stoi(*desk.Read("started"));

  if (GetParam().hang_up) {
    copier.t().HangUp();
  } else {
    copier.t().Kill(SIGTERM);  // the copier alone, as `kill PID` does
  }
  EXPECT_NE(copier.End(), -2);
  // Ended and waited for by the copier: not even a zombie is left.
  EXPECT_EQ(::kill(interpreter, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_TRUE(desk.Read("stopped").has_value());
  if (!GetParam().hang_up) { EXPECT_TRUE(copier.t().ModesCanonical()); }

  EXPECT_EQ(desk.Read("files.lst"), copier_test::ListFile({copier_test::kRule}));
  EXPECT_EQ(desk.Read("KOPALO.TXT"), "N:\\12\\NOSUCH.ZIP not found!\r\n");
  EXPECT_TRUE(Desk::Files(desk.floppy_a()).empty());
}

const StopCase kStops[] = {{"SIGTERM", false}, {"hang_up", true}};
INSTANTIATE_TEST_SUITE_P(Copier, StoppedMidCopy, testing::ValuesIn(kStops),
                         testing_support::CaseName<StopCase>);

// The stand-in interpreter, in `mode` (see interpreter_stand_in.cpp), copying GAME.ZIP of
// directory 12 onto floppy A.
void UseStandIn(const Desk& desk, const std::string& mode) {
  fs::remove(desk.path() / "COMMAND.COM");
  fs::create_symlink(testing_support::BinPath("interpreter_stand_in"), desk.path() / "COMMAND.COM");
  desk.Write("stand_in.mode", mode + "\n" + (desk.path() / "board/N/12/GAME.ZIP").string() + "\n" +
                                  (desk.floppy_a() / "GAME.ZIP").string() + "\n");
}

// The copier up to the interpreter's start, for the order of GAME.ZIP alone.
bool UpToTheCopy(const Desk& desk, Copier& copier) {
  desk.Write("order.txt", copier_test::Order({"GAME.ZIP", "12"}));
  return copier.Menu("1") && copier.FileName("order.txt") && copier.Floppy("A:") &&
         copier.t().WaitUntil([&] {
           return fs::exists(desk.path() / "started") && fs::file_size(desk.path() / "started") > 0;
         });
}

const std::string kGameLine = "GAME.ZIP             [Dir 12]  is on disk #1";
const std::string kDashes(64, '-');  // the separator, for the tables of this file

// SIGTERM while the interpreter copies: what it said of the copy decides, so that files.lst
// and the floppy agree. A copy it said it made is listed before the copier stops; one it put
// in place without saying so is taken away; a file an earlier order left there stays.
struct ArrivalCase {
  const char* what;
  std::string mode;
  std::optional<std::string> old_file;  // GAME.ZIP on the floppy before the run
  std::map<std::string, std::string> floppy;
  std::vector<std::string> list;  // after the heading
};
void PrintTo(const ArrivalCase& c, std::ostream* os) { *os << c.what; }

class StoppedAsTheCopyArrives : public testing::TestWithParam<ArrivalCase> {};

TEST_P(StoppedAsTheCopyArrives, TheListAndTheFloppyAgree) {
  const ArrivalCase& c = GetParam();
  Desk desk;
  UseStandIn(desk, c.mode);
  if (c.old_file) desk.Write("floppyA/GAME.ZIP", *c.old_file);
  Copier copier(desk);
  ASSERT_TRUE(UpToTheCopy(desk, copier)) << copier.Screen();
  copier.t().Kill(SIGTERM);
  EXPECT_NE(copier.End(), -2);
  EXPECT_TRUE(desk.Read("stopped").has_value());
  EXPECT_EQ(Desk::Files(desk.floppy_a()), c.floppy);
  EXPECT_EQ(desk.Read("files.lst"), copier_test::ListFile(c.list));
}

const ArrivalCase kArrivals[] = {
    {"said_copied",
     "finish-at-stop",
     std::nullopt,
     {{"GAME.ZIP", Desk::Content("GAME.ZIP")}},
     {kDashes, kGameLine}},
    {"said_copied_over_an_old_file",
     "finish-at-stop",
     "an old order's",
     {{"GAME.ZIP", Desk::Content("GAME.ZIP")}},
     {kDashes, kGameLine}},
    {"in_place_but_not_said", "placed", std::nullopt, {}, {kDashes}},
    {"an_old_file_stays", "waits", "an old order's", {{"GAME.ZIP", "an old order's"}}, {kDashes}},
};
INSTANTIATE_TEST_SUITE_P(Copier, StoppedAsTheCopyArrives, testing::ValuesIn(kArrivals),
                         testing_support::CaseName<ArrivalCase>);

// Whether a process has ended (a zombie no one reaps counts as ended).
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  const std::size_t close = text.rfind(')');
  return close == std::string::npos || text.substr(close + 2, 1) == "Z";
}

// Until `done` holds, looked at every 10 ms for at most 10 seconds; whether it came to hold.
bool Eventually(const std::function<bool()>& done) {
  for (int look = 0; look < 1000; ++look) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// The copier killed outright (SIGKILL runs no handler) from another terminal, as `kill -9`
// does: nothing hangs up its interpreter, which must not go on to put its copy on the floppy
// after the copier has gone, unlisted. The copier runs with no terminal here (a terminal
// whose session leader dies would hang up the interpreter by itself).
TEST(KilledMidCopy, TheInterpreterDiesWithTheCopier) {
  Desk desk;
  UseStandIn(desk, "late");
  desk.Write("order.txt", copier_test::Order({"GAME.ZIP", "12"}));
  std::vector<std::string> env_strings = {"PATH=/usr/bin:/bin", "TOOLKIT_PAUSE_SCALE=0"};
  for (const auto& [name, value] : desk.env()) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& text : env_strings) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::string program = testing_support::BinPath("copyorder");
  char* argv[] = {program.data(), nullptr};
  const std::string console = (desk.path() / "console.txt").string();

  int keyboard[2];
  ASSERT_EQ(::pipe(keyboard), 0);
  const pid_t copier = ::fork();
  ASSERT_GE(copier, 0);
  if (copier == 0) {
    ::setsid();
    ::dup2(keyboard[0], STDIN_FILENO);
    ::close(keyboard[0]);
    ::close(keyboard[1]);
    const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    if (::chdir(desk.path().c_str()) == 0) ::execve(argv[0], argv, envp.data());
    ::_exit(127);
  }
  ::close(keyboard[0]);
  const std::string answers = "1\norder.txt\nA:\n";
  ASSERT_EQ(::write(keyboard[1], answers.data(), answers.size()),
            static_cast<ssize_t>(answers.size()));
  const bool started = Eventually([&] {
    return fs::exists(desk.path() / "started") && fs::file_size(desk.path() / "started") > 0;
  });
  ::kill(copier, SIGKILL);
  int status = 0;
  ::waitpid(copier, &status, 0);
  ::close(keyboard[1]);
  ASSERT_TRUE(started) << *desk.Read("console.txt");
  const pid_t interpreter = std::stoi(*desk.Read("started"));

  EXPECT_TRUE(Eventually([&] { return desk.Read("stopped").has_value(); }))
      << "the interpreter was not told to stop";
  desk.Write("go", "");  // a copy still going on now puts its file in place
  EXPECT_TRUE(Eventually([&] { return Gone(interpreter); }));
  if (!Gone(interpreter)) ::kill(interpreter, SIGKILL);
  EXPECT_TRUE(Desk::Files(desk.floppy_a()).empty());
  EXPECT_EQ(desk.Read("files.lst"), copier_test::ListFile({copier_test::kRule}));
}

}  // namespace

namespace {

// A floppy too small for the file, on any machine: a file size limit on the copier and its
// interpreter (the FAT floppy tests do the same on a real floppy image where FUSE is allowed).
// The copy that does not fit leaves nothing on either floppy, the copier asks for a new disk
// each time, and files.lst keeps the file that did fit.
TEST(FloppyTooSmall, NothingPartialAndANewDiskAskedFor) {
  if (std::system("command -v prlimit >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "prlimit is not installed (Debian package util-linux)";
  Desk desk;
  desk.Write("board/N/12/BIG.ZIP", std::string(200 * 1024, 'B'));
  desk.Write("order.txt", copier_test::Order({"GAME.ZIP", "12", "BIG.ZIP", "12"}));
  testing_support::RunSpec spec;
  spec.program = "/usr/bin/prlimit";
  spec.args = {"--fsize=65536", testing_support::BinPath("copyorder")};
  spec.cwd = desk.path();
  spec.env = desk.env();
  spec.env["TOOLKIT_PAUSE_SCALE"] = "0";
  spec.input = "1\norder.txt\nA:\nB:\nQUIT\n";
  const auto result = testing_support::Run(spec);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;

  std::size_t asked = 0;
  for (std::size_t at = 0;
       (at = result.err.find("Out of space, enter new disk.", at)) != std::string::npos; ++at)
    ++asked;
  EXPECT_EQ(asked, 2u) << result.err;  // after floppy A, and again after floppy B
  EXPECT_EQ(Desk::Files(desk.floppy_a()),
            (std::map<std::string, std::string>{{"GAME.ZIP", Desk::Content("GAME.ZIP")}}));
  EXPECT_TRUE(Desk::Files(desk.floppy_b()).empty());
  EXPECT_EQ(
      desk.Read("files.lst"),
      copier_test::ListFile({copier_test::kRule, "GAME.ZIP             [Dir 12]  is on disk #1",
                             copier_test::kRule}));  // QUIT writes no rule
  EXPECT_EQ(desk.Read("USE.TXT"), "Insufficient disk space\r\n        0 file(s) copied\r\n");
}

}  // namespace
