// The copier's record is on the disk, not only handed to the system: files.lst and
// KOPALO.TXT are synced at the end of the run and at every stop, so that what a floppy holds
// is told by a list that survives the machine being switched off.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "copier_desk.hpp"

namespace copier_test {
namespace {

namespace fs = std::filesystem;

TEST(CopierSync, TheRecordIsSyncedAtTheEndAndAtEveryStop) {
  const struct {
    const char* what;
    std::string input;
    int code;
    bool not_found_logged;
  } cases[] = {
      {"a run to its end", "1\norder.txt\nA:\n", 0, true},
      {"stopped at the first floppy question", "1\norder.txt\n", 255, false},
  };
  for (const auto& c : cases) {
    Desk desk;
    desk.Write("order.txt", Order({"NOSUCH.ZIP", "12", "GAME.ZIP", "12"}));
    desk.Write("KOPALO.TXT", "N:\\12\\OLD.ZIP not found!\r\n");  // an earlier run's log
    const fs::path log = desk.path() / "calls.log";
    testing_support::RunSpec spec = desk.PlainRun(c.input);
    spec.env["LD_PRELOAD"] = TOOLKIT_CALL_WATCH;
    spec.env["TEST_CALL_LOG"] = log.string();
    const testing_support::RunResult run = testing_support::Run(spec);
    EXPECT_EQ(run.exit_code, c.code) << c.what << run.err;
    const std::string calls = desk.Read("calls.log").value_or("");
    const std::string here = fs::canonical(desk.path()).string();
    EXPECT_NE(calls.find("fsync regular " + here + "/files.lst\n"), std::string::npos)
        << c.what << "\n"
        << calls;
    EXPECT_EQ(calls.find("fsync regular " + here + "/KOPALO.TXT\n") != std::string::npos,
              c.not_found_logged)
        << c.what << "\n"
        << calls;
    if (c.code == 0) {  // closed at the end: its entry is synced too
      EXPECT_NE(calls.find("fsync directory " + here + "\n"), std::string::npos) << calls;
    }
  }
}

}  // namespace
}  // namespace copier_test
