// A program that waits on a FIFO (its open, or a write that the reader does not take) is
// stopped at once by Ctrl-C, SIGTERM and SIGHUP, as it is anywhere else.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "customer_list_text.hpp"
#include "program_runner.hpp"
#include "spawned_program.hpp"

namespace failure_test {
namespace {

using testing_support::CrLfLines;
using testing_support::TempDir;

// asleep_in is used twice: to know that the wait has begun before the signal goes out, and
// afterwards to see whether the program fell back into it.
struct WaitCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  std::function<void(const TempDir&)> board;  // files besides the FIFO "fifo"
  long asleep_in;                             // the system call of the wait
  bool reader_that_does_not_read = false;     // the test holds the FIFO open for reading
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

struct SignalCase {
  const char* name;
  int signal_number;
  int exit_code;  // for Ctrl-C; -1: ended by the signal itself
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

const SignalCase kSignals[] = {
    {"ctrl_c", SIGINT, 255},
    {"sigterm", SIGTERM, -1},
    {"sighup", SIGHUP, -1},
};

// pairpick's output for these names is far more than a pipe holds.
std::string ManyNames() {
  std::string names;
  // 428,890 bytes in all: 240,000 for the six fixed characters of each line and 188,890 for the
  // digits. A Linux pipe holds 65,536 by default, so a writer whose reader takes nothing has to
  // block.
  for (int i = 0; i < 40000; ++i) names += "NAME" + std::to_string(i) + "\r\n";
  return names;
}

// Opening a FIFO blocks until its other end is opened too, so the program sleeps in openat, except
// in the case where the test itself holds the reading end.
const WaitCase kWaits[] = {
    {"checkorder_order", "checkorder", {"fifo", "found.txt"}, [](const TempDir&) {}, SYS_openat},
    {"pairpick_names",
     "pairpick",
     {"fifo", "lookup.txt", "out.txt"},
     [](const TempDir& d) { d.Write("lookup.txt", "A\r\nB\r\n"); },
     SYS_openat},
    {"pairpick_lookup",
     "pairpick",
     {"names.txt", "fifo", "out.txt"},
     [](const TempDir& d) { d.Write("names.txt", "A\r\n"); },
     SYS_openat},
    {"pairpick_output_without_reader",
     "pairpick",
     {"names.txt", "lookup.txt", "fifo"},
     [](const TempDir& d) {
       d.Write("names.txt", "A\r\n");
       d.Write("lookup.txt", "A\r\nB\r\n");
     },
     SYS_openat},
    {"pairpick_output_not_read",
     "pairpick",
     {"names.txt", "lookup.txt", "fifo"},
     [](const TempDir& d) {
       d.Write("names.txt", ManyNames());
       d.Write("lookup.txt", "A\r\nB\r\n");
     },
     SYS_write,
     true},
    {"listdesc_listing",
     "listdesc",
     {},
     [](const TempDir& d) {
       std::vector<std::string> list = testing_support::kCustomerListHeading;
       list.push_back(std::string(64, '-'));
       list.push_back(testing_support::CustomerListLine("GAME.ZIP", "5", 1));
       d.Write("files.lst", CrLfLines(list));
       // listdesc gets no arguments here, so the FIFO's name reaches it through this file.
       d.Write("finddsc.drs", CrLfLines({"5", "fifo"}));
     },
     SYS_openat},
};

class FifoWait : public testing::TestWithParam<std::tuple<WaitCase, SignalCase>> {};

TEST_P(FifoWait, EndsAtTheSignal) {
  const auto& [wait, stop] = GetParam();
  // Without this view AsleepIn gives -1 each time, and WaitUntilAsleepIn would loop for as long as
  // the program waits on the FIFO.
  if (!CanWatchSystemCalls()) GTEST_SKIP() << "/proc does not show a process's system call";
  const TempDir dir;
  wait.board(dir);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  int reader = -1;
  // O_NONBLOCK lets this open return though no writer is there yet. With a reader present the
  // program's own open succeeds, and its wait moves on to the write that finds the FIFO full.
  if (wait.reader_that_does_not_read)
    reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);

  SpawnedProgram program(wait.program, wait.args, dir.path());
  ASSERT_TRUE(program.WaitUntilAsleepIn(wait.asleep_in)) << program.out() << program.err();
  const bool ended = program.EndsAt(stop.signal_number, wait.asleep_in);
  // Closed before the assertion, because a failing ASSERT_TRUE returns from the test body at once.
  if (reader >= 0) ::close(reader);
  ASSERT_TRUE(ended) << "the wait went on after the signal";
  if (stop.exit_code >= 0) {
    EXPECT_EQ(program.exit_code(), stop.exit_code) << program.out() << program.err();
    EXPECT_NE(program.err().find("^C"), std::string::npos) << program.err();
  } else {
    EXPECT_EQ(program.signal(), stop.signal_number) << program.out() << program.err();
  }
}

INSTANTIATE_TEST_SUITE_P(Waits, FifoWait,
                         testing::Combine(testing::ValuesIn(kWaits), testing::ValuesIn(kSignals)),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param).name) + "_" +
                                  std::get<1>(test.param).name;
                         });

}  // namespace
}  // namespace failure_test
