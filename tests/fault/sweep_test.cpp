// The fault sweep: every road of the sample board is run once with its calls counted, then
// again and again with one call failed each time (each kind of call, spread over the run,
// each of EIO, ENOSPC, EINTR, EACCES, ENOMEM and a short read or write), and every run is
// held to the invariants of invariants.hpp. Each case of the sweep adds its count of runs and
// of broken invariants to the results directory, for the summary after the last one.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "fat_image.hpp"
#include "fault_plan.hpp"
#include "invariants.hpp"
#include "known_violations.hpp"
#include "program_runner.hpp"
#include "road.hpp"

namespace fault_test {
namespace {

namespace fs = std::filesystem;

struct SweepCase {
  std::string road;
  std::string error;
  std::string program;  // whose calls are failed; "" for every program of the road
};

void PrintTo(const SweepCase& c, std::ostream* out) {
  *out << c.road << " " << c.error << (c.program.empty() ? "" : " " + c.program);
}

std::string Suffix(const SweepCase& c) {
  return c.error + (c.program.empty() ? "" : "." + c.program);
}

std::string CaseName(const testing::TestParamInfo<SweepCase>& info) {
  std::string name = info.param.road + "_" + Suffix(info.param);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

bool CanBeShort(const std::string& kind) {
  return kind == "read" || kind == "pread" || kind == "write" || kind == "pwrite" ||
         kind == "copy_file_range";
}

// The call numbers to fail: every call of a kind that is seldom made, and of the others
// `per_kind` spread evenly from the first to the last.
// EACCES from a permission test (access, faccessat) is not a failure but the answer the call
// is made for: the file may not be read, and the programs take it as not there, as they take a
// file without its read permission (the unprivileged tests check that answer). Every other
// error of those calls is failed like any other call's.
bool IsAnAnswer(const std::string& kind, const std::string& error) {
  return error == "EACCES" && (kind == "access" || kind == "faccessat");
}

std::vector<long> Sample(const std::vector<std::string>& calls, const std::string& error,
                         std::size_t per_kind) {
  std::map<std::string, std::vector<long>> by_kind;
  for (std::size_t i = 0; i < calls.size(); ++i)
    if ((error != "short" || CanBeShort(calls[i])) && !IsAnAnswer(calls[i], error))
      by_kind[calls[i]].push_back(static_cast<long>(i) + 1);
  std::vector<long> chosen;
  for (const auto& [kind, numbers] : by_kind) {
    if (numbers.size() <= per_kind) {
      chosen.insert(chosen.end(), numbers.begin(), numbers.end());
      continue;
    }
    for (std::size_t k = 0; k < per_kind; ++k)
      chosen.push_back(numbers[k * (numbers.size() - 1) / (per_kind - 1)]);
  }
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  return chosen;
}

// How many calls of each kind a road's sweep fails, per program: the copier roads start the
// interpreter nine times and draw every screen, so they are sampled thinner.
std::size_t PerKind(const Road& road) { return road.copier ? 6 : 40; }

RunRecord RunCase(const Road& road, const fs::path& dir,
                  const std::map<std::string, std::string>& env) {
  SetUpCase(road, dir);
  RunRecord record;
  record.before = Snapshot(dir);
  record.outcome = RunRoad(road, dir, env);
  record.after = Snapshot(dir);
  return record;
}

std::string Dialog(const Outcome& outcome) {
  std::string text;
  for (const std::string& q : outcome.questions) text += " " + q;
  return text;
}

class FaultSweep : public testing::TestWithParam<SweepCase> {};

TEST_P(FaultSweep, EveryCallFailedKeepsTheInvariants) {
  const Road& road = RoadNamed(GetParam().road);
  if (road.drives != Drives::kDirectories)
    if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
  const std::string& error = GetParam().error;

  testing_support::TempDir clean_dir;
  fs::create_directories(clean_dir / "library");
  const RunRecord clean = RunCase(road, clean_dir / "case", CountingEnv(clean_dir / "library"));
  ASSERT_EQ(clean.outcome.exit_code, 0) << clean.outcome.shown;
  WaitForProcesses(clean_dir / "library");

  long runs = 0, broken_runs = 0, unreached = 0;
  std::map<std::string, long> known;  // runs of a known class, by its id
  std::set<std::string> kinds_failed;
  for (const std::string& program : road.programs) {
    if (!GetParam().program.empty() && program != GetParam().program) continue;
    const auto calls = CountedCalls(clean_dir / "library", program);
    ASSERT_FALSE(calls.empty()) << program << " made no call through the library";
    for (const long number : Sample(calls, error, PerKind(road))) {
      testing_support::TempDir dir;
      fs::create_directories(dir / "library");
      const Fault fault{program, number, calls[number - 1], error};
      const RunRecord run = RunCase(road, dir / "case", FailingEnv(dir / "library", fault));
      WaitForProcesses(dir / "library");
      const auto fired = FiredCall(dir / "library");
      ++runs;
      // The run went another way before that call (a shorter dialog), or took another way to
      // it (a copier's waits for keys are counted as they come), so that the call failed was
      // a permission test, whose EACCES is an answer.
      if (!fired || IsAnAnswer(fired->kind, error)) {
        ++unreached;
        continue;
      }
      kinds_failed.insert(fired->kind);
      const auto broken = CheckFaultRun(road, clean, run, fired);
      if (broken.empty()) continue;
      std::string text;
      for (const std::string& b : broken) text += "\n  " + b;
      const std::string run_name = road.name + ": " + program + " call " + std::to_string(number) +
                                   " (" + fired->kind + " on " + fired->target + ") failed with " +
                                   error + ", exit " + std::to_string(run.outcome.exit_code) +
                                   ", questions" + Dialog(run.outcome) + ":";
      if (const KnownViolation* k = KnownClass(road.name, program, broken)) {
        ++known[k->id];
        std::cout << "known (" << k->id << "): " << run_name << text << "\n";
        continue;
      }
      ++broken_runs;
      ADD_FAILURE() << run_name << text;
    }
  }
  std::string kinds;
  for (const std::string& k : kinds_failed) kinds += " " + k;
  long known_runs = 0;
  for (const auto& [id, count] : known) known_runs += count;
  std::cout << "sweep " << road.name << " " << Suffix(GetParam()) << ": " << runs << " runs, "
            << broken_runs << " violations, " << known_runs << " known, " << unreached
            << " not reached; kinds failed:" << kinds << "\n";
  WriteResults(road.name + "." + Suffix(GetParam()), runs, broken_runs, known);
}

std::vector<SweepCase> AllCases() {
  std::vector<SweepCase> cases;
  // The roads onto images are the longest: a case for each program, to run side by side.
  for (const Road& road : Roads())
    for (const char* error : {"EIO", "ENOSPC", "EINTR", "EACCES", "ENOMEM", "short"}) {
      if (road.drives == Drives::kDirectories || road.programs.size() == 1) {
        cases.push_back({road.name, error, ""});
        continue;
      }
      for (const std::string& program : road.programs) cases.push_back({road.name, error, program});
    }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Roads, FaultSweep, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace fault_test
