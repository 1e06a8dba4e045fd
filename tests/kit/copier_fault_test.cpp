// The copier stopped by SIGTERM or a hang-up while its interpreter copies: the interpreter is
// told to stop too and has ended when the copier has, so no copy arrives after the run was
// stopped; files.lst and KOPALO.TXT keep every line written, and the terminal is given back.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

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
  ASSERT_TRUE(copier.t().WaitUntil([&] { return fs::exists(started) && fs::file_size(started) > 0; }))
      << copier.Screen();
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
  if (!GetParam().hang_up) {
    EXPECT_TRUE(copier.t().ModesCanonical());
  }

  EXPECT_EQ(desk.Read("files.lst"), copier_test::ListFile({copier_test::kRule}));
  EXPECT_EQ(desk.Read("KOPALO.TXT"), "N:\\12\\NOSUCH.ZIP not found!\r\n");
  EXPECT_TRUE(Desk::Files(desk.floppy_a()).empty());
}

const StopCase kStops[] = {{"SIGTERM", false}, {"hang_up", true}};
INSTANTIATE_TEST_SUITE_P(Copier, StoppedMidCopy, testing::ValuesIn(kStops),
                         testing_support::CaseName<StopCase>);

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
  for (std::size_t at = 0; (at = result.err.find("Out of space, enter new disk.", at)) !=
                           std::string::npos;
       ++at)
    ++asked;
  EXPECT_EQ(asked, 2u) << result.err;  // after floppy A, and again after floppy B
  EXPECT_EQ(Desk::Files(desk.floppy_a()),
            (std::map<std::string, std::string>{{"GAME.ZIP", Desk::Content("GAME.ZIP")}}));
  EXPECT_TRUE(Desk::Files(desk.floppy_b()).empty());
  EXPECT_EQ(desk.Read("files.lst"),
            copier_test::ListFile({copier_test::kRule,
                                   "GAME.ZIP             [Dir 12]  is on disk #1",
                                   copier_test::kRule}));  // QUIT writes no rule
  EXPECT_EQ(desk.Read("USE.TXT"), "Insufficient disk space\r\n        0 file(s) copied\r\n");
}

}  // namespace
