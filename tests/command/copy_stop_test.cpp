// A stop that comes once the copy is whole and takes its name: the copy is done but for being
// told, and is told copied. Were it told not copied, the copier would copy the file again onto
// the next floppy while a whole copy stood on this one.
//
// The moment is found by counting the interpreter's calls in one run (the preloaded fault
// library), and the signal sent at the call right after the naming in a second, same run.
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::RunResult;
using testing_support::TempDir;

// The interpreter's calls, one kind a line, as the fault library counted them.
std::vector<std::string> Calls(const fs::path& file) {
  std::vector<std::string> calls;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) calls.push_back(line);
  return calls;
}

// The number (from 1) of the last call of `kind`; 0 when there is none.
std::size_t LastCall(const std::vector<std::string>& calls, const std::string& kind) {
  std::size_t last = 0;
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i] == kind) last = i + 1;
  return last;
}

class StopBoard {
 public:
  explicit StopBoard(bool replacing) {
    dir_.Write("board/GAME.ZIP", content_);
    fs::create_directories(dir_ / "floppy");
    if (replacing) dir_.Write("floppy/GAME.ZIP", "the copy of last week");
  }
  const TempDir& dir() const { return dir_; }
  const std::string& content() const { return content_; }

  // One copy, its calls seen through the fault library set by `fault` (FAULT_... values).
  RunResult Copy(const std::string& faults, std::map<std::string, std::string> fault) const {
    fs::create_directories(dir_ / faults);
    fault["FAULT_DIR"] = (dir_ / faults).string();
    fault["LD_PRELOAD"] = FAULT_LIBRARY;
    fault["DOS_DRIVE_A"] = (dir_ / "floppy").string();
    fault["DOS_DRIVE_N"] = (dir_ / "board").string();
    // The installed interpreter is static: the preloaded library sees this one's calls.
    return testing_support::Run(
        {"COMMAND.COM.interposable", {"/c copy N:\\GAME.ZIP A:"}, dir_.path(), "", fault});
  }

 private:
  TempDir dir_;
  std::string content_ = std::string(70000, 'g');
};

constexpr const char* kProgram = "COMMAND.COM.interposable";

TEST(CopyStops, AStopJustAfterTheCopyTakesItsNameFindsItCopied) {
  const struct {
    const char* what;
    bool replacing;
    const char* naming;  // the call that gives the copy its name (or its hidden name)
  } moments[] = {
      {"a new copy named", false, "linkat"},
      {"over an old file, the hidden name given", true, "linkat"},
      {"over an old file, renamed over it", true, "rename"},
  };
  for (const auto& moment : moments) {
    for (const int signal_number : {SIGHUP, SIGTERM, SIGINT}) {
      SCOPED_TRACE(std::string(moment.what) + ", " + strsignal(signal_number));
      const StopBoard board(moment.replacing);
      const RunResult counted = board.Copy("count", {{"FAULT_MODE", "count"}});
      ASSERT_EQ(counted.exit_code, 0) << counted.out << counted.err;
      // The floppy as it was before the counted run.
      if (moment.replacing)
        board.dir().Write("floppy/GAME.ZIP", "the copy of last week");
      else
        fs::remove(board.dir() / "floppy/GAME.ZIP");
      const std::size_t named = LastCall(
          Calls(board.dir() / "count" / (std::string("calls.") + kProgram)), moment.naming);
      ASSERT_GT(named, 0u) << "no " << moment.naming << " call";

      const RunResult run = board.Copy("kill", {{"FAULT_MODE", "kill"},
                                                {"FAULT_PROGRAM", kProgram},
                                                {"FAULT_CALL", std::to_string(named + 1)},
                                                {"FAULT_SIGNAL", std::to_string(signal_number)},
                                                {"FAULT_TARGET", "s"}});
      ASSERT_TRUE(board.dir().Exists("kill/fired")) << "the signal was never sent";
      EXPECT_EQ(run.signal, 0) << run.err;
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(run.out, "        1 file(s) copied\r\n");
      std::vector<std::string> entries;
      for (const auto& entry : fs::directory_iterator(board.dir() / "floppy"))
        entries.push_back(entry.path().filename().string());
      EXPECT_EQ(entries, std::vector<std::string>{"GAME.ZIP"});
      EXPECT_TRUE(board.dir().Read("floppy/GAME.ZIP") == board.content())
          << "the floppy's GAME.ZIP is not the whole copy";
    }
  }
}

}  // namespace
