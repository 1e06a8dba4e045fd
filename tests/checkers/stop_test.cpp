// A checker run that fails or is stopped: the old found list stays as it was until the new
// one is complete, the export "usef.txt" goes at every stop, and a second run in a working
// directory that another run holds stops before it writes anything.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "checker_board.hpp"
#include "fault_library.hpp"
#include "program_runner.hpp"

namespace checkers_test {
namespace {

constexpr const char* kOldList = "OLD.ZIP\r\n1\r\n";
constexpr const char* kOldReport = "the old report\r\n";

// 100 names, each in directories 1, 2 and 12 (more than a block of found list), and the
// same directories listed for checkspecial.
Files ManyHits() {
  Files files = Board({{"work/found.lst", kOldList},
                       {"work/findfil.not", kOldReport},
                       {"work/findspc.not", kOldReport},
                       {"work/FINDSPC.DRS", Lines({"N:\\1\\", "N:\\2\\", "N:\\12\\"})}});
  std::string order;
  for (int i = 1; i <= 100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "FILE%04d.ZIP", i);
    order += std::string(name) + "\r\n";
    for (const char* directory : {"N/1/", "N/2/", "N/12/"})
      files[directory + std::string(name)] = "";
  }
  files["work/order.txt"] = order;
  return files;
}

using testing_support::SignalAfterWrite;

std::string OwnProgramName() {
  std::string name = testing_support::ReadFile("/proc/self/comm");
  while (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// The found list is of use only whole: the copier must never take one cut short for the
// order. A failure or a stop while it is written, even SIGKILL, leaves the old one and no
// temporary beside it.
TEST(CheckerStops, AFoundListNotCompleteLeavesTheOldOne) {
  const struct {
    const char* what;
    std::map<std::string, std::string> env;
    long file_size_limit;
    int code, signal_number;
  } cases[] = {
      {"a write fails", {}, 3000, 101, 0},
      {"SIGTERM after its first block", SignalAfterWrite(SIGTERM, 1, 4096), -1, -1, SIGTERM},
      {"SIGHUP after its first block", SignalAfterWrite(SIGHUP, 1, 4096), -1, -1, SIGHUP},
      {"SIGKILL after its first block", SignalAfterWrite(SIGKILL, 1, 4096), -1, -1, SIGKILL},
  };
  for (const char* program : {"checkorder", "checkspecial"}) {
    for (const auto& c : cases) {
      const std::string what = std::string(program) + ", " + c.what;
      RunOptions options;
      options.env = c.env;
      options.file_size_limit = c.file_size_limit;
      const Files board = ManyHits();
      const Outcome outcome = RunChecker(program, board, options);
      EXPECT_EQ(outcome.run.exit_code, c.code) << what << outcome.run.err;
      EXPECT_EQ(outcome.run.signal, c.signal_number) << what;
      // Nothing in the working directory but what stood there before.
      Files before;
      for (const auto& [name, bytes] : board)
        if (name.rfind("work/", 0) == 0) before[name.substr(5)] = bytes;
      EXPECT_EQ(outcome.work, before) << what;
    }
  }
  // Complete, it takes the old one's place.
  const Outcome complete = RunChecker("checkorder", ManyHits());
  EXPECT_EQ(complete.run.exit_code, 0) << complete.run.err;
  ASSERT_TRUE(complete.found.has_value());
  EXPECT_EQ(complete.found->size(), 100u * (3 * 14 + 3 + 3 + 4));  // three hits a name
}

// "usef.txt" is checkorder's own scratch file: whichever way the run stops while it is
// there, it goes.
TEST(CheckerStops, TheExportGoesAtEveryStop) {
  const struct {
    const char* what;
    std::map<std::string, std::string> env;
    long file_size_limit;
    int code, signal_number;
  } cases[] = {
      {"SIGTERM after its first line", SignalAfterWrite(SIGTERM, 1), -1, -1, SIGTERM},
      {"SIGHUP after its third line", SignalAfterWrite(SIGHUP, 3), -1, -1, SIGHUP},
      {"its write fails", {}, 20, 101, 0},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.env = c.env;
    options.file_size_limit = c.file_size_limit;
    const Outcome outcome =
        RunChecker("checkorder", Board({{"work/order.txt", "GAME.ZIP\r\n"}}), options);
    EXPECT_EQ(outcome.run.exit_code, c.code) << c.what << outcome.run.err;
    EXPECT_EQ(outcome.run.signal, c.signal_number) << c.what;
    EXPECT_FALSE(outcome.export_left) << c.what;
    EXPECT_FALSE(outcome.found.has_value()) << c.what;
  }
}

// Another run holds the working directory (here the test, as a program's run does): the
// checker waits a little, names who holds it and stops before it writes anything.
TEST(CheckerStops, ASecondRunInTheDirectoryStopsBeforeItWritesAnything) {
  const std::string holder =
      "in use by " + OwnProgramName() + " (process " + std::to_string(::getpid()) + ")";
  for (const char* program : {"checkorder", "checkspecial"}) {
    RunOptions options;
    options.work_held = true;
    options.env = {{"TOOLKIT_PAUSE_SCALE", "0"}};
    const Files board = ManyHits();
    const Outcome outcome = RunChecker(program, board, options);
    EXPECT_EQ(outcome.run.exit_code, 5) << program;
    EXPECT_TRUE(IsStopLine(outcome.run.out, 5)) << program << outcome.run.out;
    EXPECT_NE(outcome.run.err.find(program + std::string(": hold the working directory")),
              std::string::npos)
        << outcome.run.err;
    EXPECT_NE(outcome.run.err.find(holder), std::string::npos) << program << outcome.run.err;
    EXPECT_EQ(outcome.found, kOldList) << program;
    EXPECT_FALSE(outcome.export_left) << program;
    EXPECT_EQ(outcome.report, kOldReport) << program;
  }
  // Once the other run has ended, the directory is free.
  const Outcome after = RunChecker("checkorder", ManyHits());
  EXPECT_EQ(after.run.exit_code, 0) << after.run.err;
}

}  // namespace
}  // namespace checkers_test
