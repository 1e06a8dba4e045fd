// One working directory, one run: every program that keeps files there (the checkers, the
// copiers, listdesc) stops before it writes anything while another run holds the directory,
// and says who holds it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

std::map<std::string, std::string> Contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = testing_support::ReadFile(entry.path());
  return files;
}

TEST(DirectoryHold, ASecondRunStopsBeforeItWritesAndNamesTheHolder) {
  TempDir dir;
  // What each program would read, replace, add to or take away.
  for (const char* name :
       {"files.lst", "files.dsc", "KOPALO.TXT", "USE.TXT", "found.lst", "findfil.not",
        "findspc.not", "order.txt", "FINDSPC.DRS", "finddsc.drs", "DIRLIST"})
    dir.Write(name, std::string("old ") + name + "\r\n");
  const auto before = Contents(dir.path());
  // This test holds the directory as a run of any of the programs does.
  const int held = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  std::string own = testing_support::ReadFile("/proc/self/comm");
  own.pop_back();
  const std::string holder = "in use by " + own + " (process " + std::to_string(::getpid()) + ")";

  for (const char* program : {"checkorder", "checkspecial", "copyorder", "copyspcl", "listdesc"}) {
    testing_support::RunSpec spec;
    spec.program = program;
    spec.args = {"order.txt", "found.lst"};
    if (std::string(program).rfind("copy", 0) == 0) spec.args = {};
    spec.cwd = dir.path();
    spec.env = {{"TOOLKIT_PAUSE_SCALE", "0"}, {"DOS_DRIVE_R", dir.path().string()}};
    spec.input = "1\norder.txt\nA:\n";
    const testing_support::RunResult run = testing_support::Run(spec);
    EXPECT_EQ(run.exit_code, 5) << program << run.err;
    EXPECT_EQ(run.out.rfind("Runtime error 005 at ", 0), 0u) << program << run.out;
    EXPECT_EQ(run.err.rfind(std::string(program) + ": hold the working directory \".\"", 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find(holder), std::string::npos) << program << run.err;
    EXPECT_EQ(Contents(dir.path()), before) << program;
  }
  ::close(held);
}

}  // namespace
