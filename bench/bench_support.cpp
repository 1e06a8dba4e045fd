/*
 * Starts programs as child processes, times them against a floor and turns the timings into ratios
 * that are printed and, on request, appended to a results file. A benchmark hands TimePairs two
 * functions that return seconds, often built on RunChild or Time, and passes the resulting
 * PairedRatio to Report. Percentile reduces the samples to a median and quartiles, and
 * AddResultLine writes the tab-separated record. RunCopierOnPty is the separate path for a program
 * that needs a terminal: it types the answers ahead and drains the output until the terminal
 * closes. Settings come from environment variables read at each use, so nothing is kept between
 * calls.
 */
#include "bench_support.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string_view>

extern char** environ;

namespace bench {

// The clock starts before fork, so process creation and exec count towards the wall time. A child
// that cannot enter `cwd` exits with 126 and one that cannot exec with 127, which the caller sees
// as ordinary exit codes.
ChildRun RunChild(const std::vector<std::string>& argv, const std::string& cwd,
                  const std::vector<std::string>& env, const std::string& stdin_path,
                  const std::string& stdout_path, const std::string& stderr_path) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // Comes before the redirections and the exec, so relative paths for the files and for argv[0]
    // are resolved inside `cwd`.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    auto redirect = [](const std::string& path, int fd, int flags) {
      const int opened = open(path.empty() ? "/dev/null" : path.c_str(), flags, 0644);
      if (opened >= 0) dup2(opened, fd), close(opened);
    };
    redirect(stdin_path, 0, O_RDONLY);
    redirect(stdout_path, 1, O_WRONLY | O_CREAT | O_TRUNC);
    redirect(stderr_path, 2, O_WRONLY | O_CREAT | O_TRUNC);
    setsid();
    // putenv keeps the pointer rather than a copy; the strings in `env` stay alive until execve
    // replaces the process.
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execve(args[0], args.data(), environ);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 rather than waitpid, because it also returns the resource usage of this one child;
  // getrusage would merge all children waited for so far.
  wait4(pid, &status, 0, &usage);
  ChildRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // BENCH_CLOCK=cpu: the child's processor time (user and system) instead of the wall clock,
  // steadier on a machine that others load, blind to what the child waits for.
  if (const char* clock = std::getenv("BENCH_CLOCK");
      clock != nullptr && std::string_view(clock) == "cpu")
    run.seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  run.peak_rss_kib = usage.ru_maxrss;
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test, since buffered bytes may only reach the file here and a full disk
  // would show up no earlier.
  out.close();
  if (!out) {
    std::perror(path.c_str());
    std::exit(2);
  }
}

std::string FloorProcess(const std::string& bin_dir) { return bin_dir + "/floor_process"; }

void SettlePageCache() { ::sync(); }

namespace {

// Interpolates linearly between the two nearest ranks. Four values at 0.25 give position 0.75,
// three quarters of the way from the first to the second; 21 values give position 5 exactly. Takes
// a copy, so sorting leaves the caller's order alone. `values` must not be empty, as size() - 1
// would wrap around.
double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const double at = fraction * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(at);
  // Held at the last index, so a fraction of 1 or a single value does not read past the end.
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

// One line per result in the file named by BENCH_RESULTS, for `make bench` to put in its
// table: name, median, low, high, pairs, goal, verdict, separated by tabs.
void AddResultLine(const std::string& name, double median, double low, double high, int pairs,
                   double goal) {
  const char* path = std::getenv("BENCH_RESULTS");
  if (path == nullptr || *path == '\0') return;
  FILE* out = std::fopen(path, "a");
  if (out == nullptr) return;
  // A `pairs` of 0 marks a ratio without spread: dashes fill the low, high and pairs columns,
  // keeping seven fields per line.
  if (pairs > 0)
    std::fprintf(out, "%s\t%.2f\t%.2f\t%.2f\t%d\t%.2f\t%s\n", name.c_str(), median, low, high,
                 pairs, goal, median <= goal ? "ok" : "OVER");
  else
    std::fprintf(out, "%s\t%.2f\t-\t-\t-\t%.2f\t%s\n", name.c_str(), median, goal,
                 median <= goal ? "ok" : "OVER");
  std::fclose(out);
}

}  // namespace

PairedRatio TimePairs(int pairs, const std::function<double()>& program,
                      const std::function<double()>& floor) {
  SettlePageCache();
  (void)program();
  (void)floor();
  std::vector<double> ratios, program_times, floor_times;
  for (int i = 0; i < pairs; ++i) {
    double p, f;
    // Swapping who goes first keeps a steady drift in machine speed, or an effect of running
    // second, from always falling on the same side.
    if (i % 2 == 0) {
      p = program();
      f = floor();
    } else {
      f = floor();
      p = program();
    }
    // Divided within the pair, so a slowdown that covers both runs largely cancels; the median of
    // these ratios need not equal the quotient of the two median times.
    ratios.push_back(p / f);
    program_times.push_back(p);
    floor_times.push_back(f);
  }
  PairedRatio result;
  result.median = Percentile(ratios, 0.5);
  result.low = Percentile(ratios, 0.25);
  result.high = Percentile(ratios, 0.75);
  result.program_seconds = Percentile(program_times, 0.5);
  result.floor_seconds = Percentile(floor_times, 0.5);
  result.pairs = pairs;
  return result;
}

double Time(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(const std::string& name, const PairedRatio& ratio, double goal) {
  std::printf(
      "%-62s %5.2f  (middle half %.2f-%.2f, %d pairs; %.2f ms over %.2f ms)  goal <= %.2f %s\n",
      name.c_str(), ratio.median, ratio.low, ratio.high, ratio.pairs, ratio.program_seconds * 1e3,
      ratio.floor_seconds * 1e3, goal, ratio.median <= goal ? "ok" : "OVER");
  std::fflush(stdout);
  AddResultLine(name, ratio.median, ratio.low, ratio.high, ratio.pairs, goal);
}

void Report(const std::string& name, double ratio, double goal) {
  std::printf("%-62s %5.2f  goal <= %.2f %s\n", name.c_str(), ratio, goal,
              ratio <= goal ? "ok" : "OVER");
  std::fflush(stdout);
  AddResultLine(name, ratio, 0, 0, 0, goal);
}

// Has to run before main does other work, because whatever memory main touched first would count
// in the hello-world peak.
bool RunAsHelloWorld(int argc, char** argv) {
  if (argc != 2 || std::string_view(argv[1]) != "--hello") return false;
  std::cout << "hello, world\n";
  return true;
}

long HelloWorldPeakRssKib(const std::string& cwd) {
  long peak = 0;
  for (int i = 0; i < 5; ++i)
    peak = std::max(peak, RunChild({"/proc/self/exe", "--hello"}, cwd).peak_rss_kib);
  return peak;
}

namespace {

// The kernel's own high-water mark, so a peak between two samples is still caught by the next one.
// atol skips the padding and stops at the unit. A process that has exited but is not yet reaped
// has no such line and yields 0, which the caller's max ignores.
long HighWaterKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

}  // namespace

CopierRun RunCopierOnPty(const std::string& copyorder, const std::string& work,
                         const std::string& drive_a, const std::string& order_file,
                         bool watch_memory) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  termios raw{};
  // Raw mode from the start: the keys typed ahead are neither echoed into the output nor held for
  // a line end, and "\r" is not turned into "\n".
  cfmakeraw(&raw);
  int master = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = forkpty(&master, nullptr, &raw, &size);
  if (pid == 0) {
    if (chdir(work.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TOOLKIT_PAUSE_SCALE", "0", 1);
    setenv("DOS_DRIVE_A", drive_a.c_str(), 1);
    setenv("DOS_DRIVE_N", (work + "/board").c_str(), 1);
    execl(copyorder.c_str(), copyorder.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Sent without waiting for prompts; the terminal holds the keys until the copier reads them.
  const std::string keys = "1\r" + order_file + "\rA:\r";
  if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::exit(2);
  CopierRun run;
  char buffer[65536];
  for (;;) {
    if (watch_memory) run.peak_kib = std::max(run.peak_kib, HighWaterKib(pid));
    pollfd wait{master, POLLIN, 0};
    // The timeout sets the sampling rate: about every millisecond when memory is watched and the
    // terminal is quiet, otherwise just a periodic wake-up. The output has to be read even though
    // it is discarded, or the copier would block once the terminal's buffer filled.
    if (poll(&wait, 1, watch_memory ? 1 : 1000) == 0) continue;
    if (read(master, buffer, sizeof buffer) <= 0) break;  // EIO: every holder has closed it
  }
  int status = 0;
  // Reaped only after the loop, so `pid` cannot pass to another process while HighWaterKib is
  // still reading it.
  waitpid(pid, &status, 0);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  close(master);
  return run;
}

}  // namespace bench
