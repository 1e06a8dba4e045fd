// What the benchmarks share: timing a command or a function, peak memory of a child, and the
// report line.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// Runs `argv` (argv[0] a path) in `cwd` with `env` added, stdin/stdout/stderr from the given
// files ("" for /dev/null); returns the wall time in seconds and fills the peak RSS in KiB.
struct ChildRun {
  double seconds = 0;
  long peak_rss_kib = 0;
  int exit_code = -1;
};
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& cwd,
                  const std::vector<std::string>& env = {}, const std::string& stdin_path = "",
                  const std::string& stdout_path = "", const std::string& stderr_path = "");

// The best of `repeats` runs of `work`, in seconds.
double BestOf(int repeats, const std::function<void()>& work);

// "name: 1.23 (goal <= 1.50) ok" on standard output.
void Report(const std::string& name, double ratio, double goal);

// Ratios of alternately timed pairs: their median and how far they spread.
struct Spread {
  double median = 0;
  double low_quartile = 0, high_quartile = 0;
  double least = 0, most = 0;
  std::size_t pairs = 0;
};
Spread SpreadOf(std::vector<double> ratios);
// The Report line for the median, then the spread on a line of its own.
void ReportSpread(const std::string& name, const Spread& spread, double goal);

}  // namespace bench
