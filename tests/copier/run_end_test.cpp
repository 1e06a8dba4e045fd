// A run that does not reach its end: Ctrl-C, SIGTERM and a hang-up at a floppy question, and
// the end of keyboard input at each kind of question. files.lst keeps every line written.
#include <signal.h>

#include <gtest/gtest.h>

#include "case_name.hpp"
#include "copier_desk.hpp"

namespace copier_test {
namespace {

const std::vector<std::string> kTwoDisks = {"GAME.ZIP", "12", "DISK", "TERMPROG.ZIP", "12"};
const std::string kAfterFirstDisk =
    ListFile({kRule, "GAME.ZIP             [Dir 12]  is on disk #1"});

enum class Stop { kCtrlC, kTerminate, kHangUp };
struct StopCase {
  const char* what;
  Stop stop;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }

class StopTest : public testing::TestWithParam<StopCase> {};

TEST_P(StopTest, AtTheSecondFloppyQuestion) {
  Desk desk;
  desk.Write("order.txt", Order(kTwoDisks));
  Copier copier(desk);
  ASSERT_TRUE(copier.Menu("1"));
  ASSERT_TRUE(copier.FileName("order.txt"));
  ASSERT_TRUE(copier.Floppy("A:"));
  ASSERT_TRUE(copier.WaitForFloppyQuestion(false));
  copier.Type("B:");
  ASSERT_TRUE(copier.t().WaitForCursor(43, 10));
  switch (GetParam().stop) {
    case Stop::kCtrlC:
      copier.Type("\x03");
      EXPECT_EQ(copier.End(), 255);
      EXPECT_TRUE(copier.t().ModesCanonical());
      break;
    case Stop::kTerminate:
      copier.t().Kill(SIGTERM);
      EXPECT_NE(copier.End(), -2);
      EXPECT_TRUE(copier.t().ModesCanonical());
      break;
    case Stop::kHangUp:
      copier.t().HangUp();
      EXPECT_NE(copier.End(), -2);
      break;
  }
  EXPECT_EQ(desk.Read("files.lst"), kAfterFirstDisk);
  EXPECT_TRUE(Desk::Files(desk.floppy_b()).empty());
}

const StopCase kStops[] = {
    {"Ctrl_C", Stop::kCtrlC}, {"SIGTERM", Stop::kTerminate}, {"hang_up", Stop::kHangUp}};
INSTANTIATE_TEST_SUITE_P(RunEnd, StopTest, testing::ValuesIn(kStops),
                         testing_support::CaseName<StopCase>);

// Ctrl-C while a message stands on the screen (its pause, real here) ends the pause, and the
// run stops only after what the message told of is written: the file that was not found is
// in KOPALO.TXT, the copy that arrived in files.lst.
struct PauseCase {
  const char* what;
  std::vector<std::string> order;
  std::string message;
  std::string file;
  std::string written;
};
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.what; }

class CtrlCInAPause : public testing::TestWithParam<PauseCase> {};

TEST_P(CtrlCInAPause, StopsAfterWhatTheMessageToldOf) {
  const PauseCase& c = GetParam();
  Desk desk;
  desk.Write("order.txt", Order(c.order));
  testing_support::TerminalOptions options;
  options.program = "copyorder";
  options.cwd = desk.path().string();
  options.env = desk.env();
  options.env["TOOLKIT_PAUSE_SCALE"] = "1";  // the pauses as long as the operator sees them
  Copier copier(options);
  ASSERT_TRUE(copier.Menu("1"));
  ASSERT_TRUE(copier.FileName("order.txt"));
  ASSERT_TRUE(copier.Floppy("A:"));
  ASSERT_TRUE(copier.t().WaitForText(c.message)) << copier.Screen();
  copier.Type("\x03");
  EXPECT_EQ(copier.End(), 255) << copier.Screen();
  EXPECT_EQ(desk.Read(c.file), c.written);
}

const PauseCase kPauses[] = {
    {"not_found",
     {"NOSUCH.ZIP", "12", "GAME.ZIP", "12"},
     "NOSUCH.ZIP not found!!!",
     "KOPALO.TXT",
     "N:\\12\\NOSUCH.ZIP not found!\r\n"},
    {"copied",
     {"GAME.ZIP", "12", "TERMPROG.ZIP", "12"},
     "Copied to disk!",
     "files.lst",
     kAfterFirstDisk},
};
INSTANTIATE_TEST_SUITE_P(RunEnd, CtrlCInAPause, testing::ValuesIn(kPauses),
                         testing_support::CaseName<PauseCase>);

// No terminal: the keyboard is standard input, and its end at any question is Ctrl-Break.
struct InputEndCase {
  const char* what;
  std::string input;
  std::string stopped_at;  // the question the "^C" follows
  std::optional<std::string> list;
};
void PrintTo(const InputEndCase& c, std::ostream* os) { *os << c.what; }

class InputEndTest : public testing::TestWithParam<InputEndCase> {};

TEST_P(InputEndTest, EndsAsCtrlBreak) {
  const InputEndCase& c = GetParam();
  Desk desk;
  desk.Write("order.txt", Order(kTwoDisks));
  const Outcome r = desk.Run(c.input);
  EXPECT_EQ(r.run.exit_code, 255) << r.run.err;
  // "^C" after the question, then one last line that names the copier's source line that was
  // reading.
  const std::string ending =
      c.stopped_at + "^C\ncopyorder: read the keyboard: the keyboard input ended [";
  const std::size_t end = r.run.err.rfind(ending);
  ASSERT_NE(end, std::string::npos) << r.run.err;
  EXPECT_EQ(r.run.err.find('\n', end + ending.size()), r.run.err.size() - 1) << r.run.err;
  EXPECT_EQ(r.list, c.list);
}

const InputEndCase kInputEnds[] = {
    {"at the file name", "1\n", "File name: ", std::nullopt},
    {"at a file name typed", "2\nGAME.ZIP\n12\n", "File Name: ", std::nullopt},
    {"at a directory number", "2\nGAME.ZIP\n", "\nDirectory #: ", std::nullopt},
    {"at a directory number asked again", "2\nGAME.ZIP\n0\n",
     "\nDirectory #: \nDirectory #: ", std::nullopt},
    {"at the first floppy question", "1\norder.txt\n", "to copy to: ", kListHeader},
    {"at the floppy question after a typed order", "2\nGAME.ZIP\n12\nDONE\n",
     "to copy to: ", kListHeader},
    {"at the second floppy question", "1\norder.txt\nA:\n", "to copy to: ", kAfterFirstDisk},
};
INSTANTIATE_TEST_SUITE_P(RunEnd, InputEndTest, testing::ValuesIn(kInputEnds),
                         testing_support::CaseName<InputEndCase>);

}  // namespace
}  // namespace copier_test
