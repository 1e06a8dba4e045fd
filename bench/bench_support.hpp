// What the benchmarks share: running a program or its floor as a child process, timing the two
// alternately in pairs, and the result lines that `make bench` gathers into one table.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Runs `argv` (argv[0] a path) in `cwd` with `env` added, stdin/stdout/stderr from the given
// files ("" for /dev/null); returns the wall time in seconds (with BENCH_CLOCK=cpu in the
// environment, the child's processor time), the peak RSS in KiB and the exit code (-1 when
// killed).
struct ChildRun {
  double seconds = 0;
  long peak_rss_kib = 0;
  int exit_code = -1;
};
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& cwd,
                  const std::vector<std::string>& env = {}, const std::string& stdin_path = "",
                  const std::string& stdout_path = "", const std::string& stderr_path = "");

// The floor programs (bench/floor/floor_process.cpp), built like the programs: the path of
// floor_process in the programs' bin directory.
// Writes `bytes` as the whole file `path`; a benchmark that cannot set up its files stops (2).
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

std::string FloorProcess(const std::string& bin_dir);

// Writes out what is pending on every disk, so that no write-back runs while the pairs are
// timed; the caller then runs both sides once, untimed, to have the page cache hold what
// they read.
void SettlePageCache();

// The ratio of a program's time over its floor's, from pairs timed alternately (the order
// within a pair changes each time): the median of the pairs' ratios, the middle half of them
// (25th to 75th percentile), and the medians of the times themselves.
struct PairedRatio {
  double median = 0, low = 0, high = 0;
  double program_seconds = 0, floor_seconds = 0;
  int pairs = 0;
};
// Each function runs its side once and returns the seconds it took (what it prepares or
// checks around the run is not counted); both are run once first, untimed.
PairedRatio TimePairs(int pairs, const std::function<double()>& program,
                      const std::function<double()>& floor);

// The seconds one call of `work` takes, for the benchmarks whose both sides run in this
// process (the layer's own look-ups against the system calls they stand for).
double Time(const std::function<void()>& work);

// The report of a paired ratio: a line for the reader, and the result line for the table.
void Report(const std::string& name, const PairedRatio& ratio, double goal);
// The same for a ratio that is no timing (bytes, memory): no spread.
void Report(const std::string& name, double ratio, double goal);

// The hello-world C++ program that the programs' peak memory is measured against is every
// benchmark binary itself: run with --hello as its only argument it prints one line and ends.
// RunAsHelloWorld is true when it has done so (main then returns 0).
bool RunAsHelloWorld(int argc, char** argv);
// The largest peak RSS in KiB of a few such runs in `cwd`.
long HelloWorldPeakRssKib(const std::string& cwd);

struct CopierRun {
  double seconds = 0;
  int exit_code = -1;  // -1 when a signal ended it
  long peak_kib = 0;   // the copier's own peak RSS, when watched
};

// copyorder on a raw 80 x 25 pseudo-terminal in `work`, its pauses skipped, drive A: at
// `drive_a` and N: at work/board, with the answers "1", `order_file` and "A:" typed ahead;
// until every holder of the terminal has closed it. `watch_memory` samples the copier's peak
// RSS as it runs (its interpreter children do not count).
CopierRun RunCopierOnPty(const std::string& copyorder, const std::string& work,
                         const std::string& drive_a, const std::string& order_file,
                         bool watch_memory);

}  // namespace bench
