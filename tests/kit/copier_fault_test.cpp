// The copier stopped by SIGTERM or a hang-up while its interpreter copies: the interpreter is
// told to stop too and has ended when the copier has, so no copy arrives after the run was
// stopped; files.lst and KOPALO.TXT keep every line written, and the terminal is given back.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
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
