// The kill test: copy runs of both editions stopped at moments drawn at random (a fixed seed
// for each case, told with a failure, so that it can be run again): SIGTERM to the copier, a
// hang-up of the whole terminal's process group, SIGKILL of the copier alone and of the whole
// group, each at a call of the copier, of its interpreter or, onto FAT images, of mtools. Whatever
// the moment, the floppies must agree with files.lst: every file on a floppy is listed for it and
// holds its board file's bytes, every listed file is there, and nothing else (no temporary) is left
// on a floppy or in the working directory; each image is one fsck.fat -n finds clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>

#include "fat_image.hpp"
#include "fault_plan.hpp"
#include "invariants.hpp"
#include "known_violations.hpp"
#include "program_runner.hpp"
#include "road.hpp"

namespace fault_test {
namespace {

namespace fs = std::filesystem;

struct KillCase {
  std::string road;
  std::string what;
  int signal;
  bool group;     // the whole process group, as a hang-up or a killed session does
  unsigned seed;  // of the moments drawn: a fixed number, told with any failure
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.road << " " << c.what; }

std::string CaseName(const testing::TestParamInfo<KillCase>& info) {
  std::string name = info.param.road + "_" + info.param.what;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

constexpr int kMoments = 25;

// A copier's run: the floppies agree with files.lst, nothing new but its lists is left.
std::vector<std::string> CopierBroken(const KillCase& c, const Tree& before, const Tree& after) {
  std::vector<std::string> broken = CheckImages(after);
  for (const std::string& b : CheckFloppies(after)) broken.push_back(b);
  // SIGKILL leaves no moment to write a line: the one copy that had arrived when the copier
  // died may stand on its floppy unlisted, whole (CheckFloppies compares its bytes).
  if (c.signal == SIGKILL) {
    const auto unlisted = std::count_if(broken.begin(), broken.end(), [](const std::string& b) {
      return b.find("which files.lst does not list") != std::string::npos;
    });
    if (unlisted == 1)
      broken.erase(std::remove_if(broken.begin(), broken.end(),
                                  [](const std::string& b) {
                                    return b.find("which files.lst does not list") !=
                                           std::string::npos;
                                  }),
                   broken.end());
  }
  for (const auto& [name, bytes] : after) {
    if (name.rfind("work/", 0) != 0 || before.count(name)) continue;
    if (name != "work/files.lst" && name != "work/USE.TXT" && name != "work/KOPALO.TXT")
      broken.push_back("left " + name + " behind");
  }
  const auto list = after.find("work/files.lst");
  if (list != after.end() && !list->second.empty() &&
      list->second.compare(list->second.size() - 2, 2, "\r\n") != 0)
    broken.push_back("files.lst ends in half a line");
  return broken;
}

// A run of the interpreter or of floppy, stopped: each image clean, each file on a floppy as
// it was or the whole copy, each output as it was or whole, nothing else left.
std::vector<std::string> OneCopyBroken(const Road& road, const RunRecord& clean,
                                       const RunRecord& run) {
  std::vector<std::string> broken = CheckImages(run.after);
  for (const std::string& b : CheckCopiedOnto(run.before, run.after)) broken.push_back(b);
  for (const std::string& b : CheckLeftovers(road, clean, run)) broken.push_back(b);
  return broken;
}

class KillTest : public testing::TestWithParam<KillCase> {};

TEST_P(KillTest, FloppiesAgreeWithTheList) {
  const KillCase& c = GetParam();
  const Road& road = RoadNamed(c.road);
  if (road.drives != Drives::kDirectories)
    if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
  testing_support::TempDir clean_dir;
  fs::create_directories(clean_dir / "library");
  SetUpCase(road, clean_dir / "case");
  RunRecord clean;
  clean.before = Snapshot(clean_dir / "case");
  clean.outcome = RunRoad(road, clean_dir / "case", CountingEnv(clean_dir / "library"));
  clean.after = Snapshot(clean_dir / "case");
  ASSERT_EQ(clean.outcome.exit_code, 0) << clean.outcome.shown;
  WaitForProcesses(clean_dir / "library");
  // The moments are drawn over the calls of every program of the road: the copier, its
  // interpreter, and on the FAT road mtools.
  long all_calls = 0;
  std::vector<long> calls;
  for (const std::string& program : road.programs) {
    calls.push_back(static_cast<long>(CountedCalls(clean_dir / "library", program).size()));
    ASSERT_GT(calls.back(), 0) << program << " made no call through the library";
    all_calls += calls.back();
  }

  SCOPED_TRACE("moments drawn with seed " + std::to_string(c.seed));
  std::mt19937 random(c.seed);
  std::uniform_int_distribution<long> moment(1, all_calls);
  long runs = 0, broken_runs = 0;
  std::map<std::string, long> known;  // runs of a known class, by its id
  for (int i = 0; i < kMoments; ++i) {
    long drawn = moment(random);
    std::size_t p = 0;
    while (drawn > calls[p]) drawn -= calls[p++];
    Kill kill{road.programs[p], drawn, c.signal};
    // The program the terminal started alone, or the terminal's whole process group, whoever
    // makes the call.
    if (kill.program == road.program)
      kill.target = c.group ? 'g' : 's';
    else if (kill.program == kInterpreter)
      kill.target = c.group ? 'g' : 'p';
    else
      kill.target = c.group ? 'G' : 'L';
    testing_support::TempDir dir;
    fs::create_directories(dir / "library");
    SetUpCase(road, dir / "case");
    RunRecord run;
    run.before = Snapshot(dir / "case");
    run.outcome = RunRoad(road, dir / "case", KillingEnv(dir / "library", kill));
    WaitForProcesses(dir / "library");  // an interpreter or mtools that outlived the run
    run.after = Snapshot(dir / "case");
    const Outcome& outcome = run.outcome;
    const Tree& after = run.after;
    ++runs;

    std::vector<std::string> broken =
        road.copier ? CopierBroken(c, run.before, after) : OneCopyBroken(road, clean, run);
    if (outcome.exit_code == -2) broken.push_back("the run stood still");
    if (c.signal != SIGKILL)
      for (const std::string& b : CheckTerminal(outcome)) broken.push_back(b);
    if (broken.empty()) continue;
    const auto list = after.find("work/files.lst");
    const auto fired = FiredCall(dir / "library");
    std::string text;
    for (const std::string& b : broken) text += "\n  " + b;
    if (list != after.end()) text += "\n  files.lst:\n" + list->second;
    std::ostringstream run_name;
    run_name << c.road << ": signal " << c.signal << (c.group ? " to the group" : "") << " at "
             << kill.program << " call " << kill.call << " ("
             << (fired ? fired->kind + " on " + fired->target : "not reached") << "), exit "
             << outcome.exit_code << ":";
    if (const KnownViolation* k =
            KnownClass("kill " + c.road + " " + c.what, kill.program, broken)) {
      ++known[k->id];
      std::cout << "known (" << k->id << "): " << run_name.str() << text << "\n";
      continue;
    }
    ++broken_runs;
    ADD_FAILURE() << run_name.str() << text;
  }
  long known_runs = 0;
  for (const auto& [id, count] : known) known_runs += count;
  std::cout << "kill " << c.road << " " << c.what << ": " << runs << " runs, " << broken_runs
            << " violations, " << known_runs << " known\n";
  WriteResults("kill." + c.road + "." + c.what, runs, broken_runs, known);
}

std::vector<KillCase> AllCases() {
  std::vector<KillCase> cases;
  for (const auto& [road, seeds] :
       {std::pair{"copyorder", 110u}, std::pair{"copyspcl", 210u}, std::pair{"copyorder_fat", 310u},
        std::pair{"copyspcl_fat", 410u}}) {
    cases.push_back({road, "SIGTERM", SIGTERM, false, seeds + 1});
    cases.push_back({road, "SIGHUP", SIGHUP, true, seeds + 2});
    cases.push_back({road, "SIGKILL", SIGKILL, false, seeds + 3});
    cases.push_back({road, "SIGKILL_group", SIGKILL, true, seeds + 4});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Copiers, KillTest, testing::ValuesIn(AllCases()), CaseName);

// The interpreter onto and off an image, and floppy's own roads, stopped while they or their
// mtools run: SIGTERM to the program, a hang-up of the terminal's process group. (SIGKILL
// leaves what the program was writing: nothing of its own can tidy it.)
std::vector<KillCase> OneCopyCases() {
  std::vector<KillCase> cases;
  for (const auto& [road, seeds] :
       {std::pair{"COMMAND.COM_onto_fat", 510u}, std::pair{"COMMAND.COM_off_fat", 610u},
        std::pair{"floppy_new", 710u}, std::pair{"floppy_insert", 810u}}) {
    cases.push_back({road, "SIGTERM", SIGTERM, false, seeds + 1});
    cases.push_back({road, "SIGHUP", SIGHUP, true, seeds + 2});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(OneCopy, KillTest, testing::ValuesIn(OneCopyCases()), CaseName);

}  // namespace
}  // namespace fault_test
