// Two interpreters copying names that differ only in letter case (BIGGAME.ZIP, biggame.zip)
// onto one directory at once leave one file, as one copy after the other does: the later one
// replaces the first under the first one's name. The first is held between its look-up of
// the name and its naming (it stops itself there) while the second copies; the second must
// then wait for the first's naming and replace what it named.
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fault_library.hpp"
#include "program_runner.hpp"
#include "spawned_program.hpp"

namespace failure_test {
namespace {

using testing_support::TempDir;

constexpr const char* kInterposable = "COMMAND.COM.interposable";

std::vector<std::string> Entries(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Race {
  TempDir dir;
  std::map<std::string, std::string> env;

  Race() {
    dir.Write("N/1/BIGGAME.ZIP", "the first copy");
    dir.Write("N/2/biggame.zip", "the second copy");
    std::filesystem::create_directories(dir / "A");
    env = {{"DOS_DRIVE_N", (dir / "N").string()}, {"DOS_DRIVE_A", (dir / "A").string()}};
  }

  std::unique_ptr<SpawnedProgram> Copy(const std::string& source, bool stop_before_naming) {
    std::map<std::string, std::string> with = env;
    // Stopped (SIGSTOP) right before its first linkat, when the copy is given its name after
    // the name was looked up; it goes on at SIGCONT.
    if (stop_before_naming)
      with.merge(
          testing_support::SignalAtFirstCall(dir / "faults", kInterposable, "linkat", SIGSTOP));
    return std::make_unique<SpawnedProgram>(
        kInterposable, std::vector<std::string>{"/c copy " + source + " A:"}, dir.path(), with);
  }
};

TEST(CaseBlindRace, TheSecondCopyWaitsForTheFirstsNameAndReplacesIt) {
  if (!CanWatchSystemCalls()) GTEST_SKIP() << "/proc does not show a process's system call";
  Race race;
  const auto first = race.Copy("N:\\1\\BIGGAME.ZIP", true);
  ASSERT_TRUE(first->WaitUntilStopped()) << first->out() << first->err();
  const auto second = race.Copy("N:\\2\\biggame.zip", false);
  // It waits for the directory (or, without the wait, has copied already).
  const bool waits = second->WaitUntilAsleepIn(SYS_clock_nanosleep);
  first->Continue();
  first->WaitForEnd();
  second->WaitForEnd();
  EXPECT_TRUE(waits) << "the second copy did not wait for the first one's naming";
  EXPECT_EQ(first->exit_code(), 0) << first->out() << first->err();
  EXPECT_EQ(second->exit_code(), 0) << second->out() << second->err();
  ASSERT_EQ(Entries(race.dir / "A"), std::vector<std::string>{"BIGGAME.ZIP"});
  EXPECT_EQ(race.dir.Read("A/BIGGAME.ZIP"), "the second copy");
}

// And left to run as they will, many pairs: never two names.
TEST(CaseBlindRace, PairsRunAtOnceLeaveOneName) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Race race;
    const auto first = race.Copy("N:\\1\\BIGGAME.ZIP", false);
    const auto second = race.Copy("N:\\2\\biggame.zip", false);
    first->WaitForEnd();
    second->WaitForEnd();
    EXPECT_EQ(first->exit_code(), 0) << first->err();
    EXPECT_EQ(second->exit_code(), 0) << second->err();
    const std::vector<std::string> names = Entries(race.dir / "A");
    ASSERT_EQ(names.size(), 1u) << names.front() << ", " << names.back();
  }
}

}  // namespace
}  // namespace failure_test
