// copyorder filling a 50-file order onto one floppy directory, driven through a pseudo-
// terminal with pauses skipped (TOOLKIT_PAUSE_SCALE=0), against 50 runs of the host's cp on
// the same files, each a process start as each of the copier's copies is. The two are timed
// alternately, pair after pair; the median ratio is the figure.
// Then the copier's peak RSS during such a run (read from /proc while it runs, so its
// interpreter children do not count) over a hello-world C++ program (this one, run with
// --hello).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 50;
constexpr std::size_t kFileBytes = 20000;  // 50 of them fit one 1.44 MB floppy
constexpr int kPairs = 21;

std::string FileName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "FILE%02d.ZIP", i);
  return name;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::perror(path.c_str());
    std::exit(2);
  }
}

// The directory list naming directory 12 on drive N.
std::string DirList() {
  std::string line(70, ' ');
  line.replace(1, 2, "12");
  line[27] = 'N';
  std::string list;
  for (int i = 0; i < 5; ++i) list += "header\r\n";
  return list + line + "\r\n";
}

long HighWaterKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

struct CopierRun {
  double seconds = 0;
  int exit_code = -1;
  long peak_kib = 0;  // the copier's own, when watched
};

// copyorder on a raw 80 x 25 pseudo-terminal in `work`, the answers typed ahead.
CopierRun RunCopier(const std::string& copyorder, const fs::path& work, bool watch_memory) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  termios raw{};
  cfmakeraw(&raw);
  int master = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = forkpty(&master, nullptr, &raw, &size);
  if (pid == 0) {
    if (chdir(work.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TOOLKIT_PAUSE_SCALE", "0", 1);
    setenv("DOS_DRIVE_A", (work / "floppy").c_str(), 1);
    setenv("DOS_DRIVE_N", (work / "board").c_str(), 1);
    execl(copyorder.c_str(), copyorder.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string keys = "1\rorder.txt\rA:\r";
  if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::exit(2);
  CopierRun run;
  char buffer[65536];
  for (;;) {
    if (watch_memory) run.peak_kib = std::max(run.peak_kib, HighWaterKib(pid));
    pollfd wait{master, POLLIN, 0};
    if (poll(&wait, 1, watch_memory ? 1 : 1000) == 0) continue;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO: the copier and its children have closed the terminal
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  close(master);
  return run;
}

// All 50 files arrived whole, and files.lst lists each of them.
bool AllArrived(const fs::path& directory, const fs::path& list) {
  for (int i = 1; i <= kFiles; ++i) {
    std::error_code error;
    if (fs::file_size(directory / FileName(i), error) != kFileBytes || error) return false;
  }
  if (list.empty()) return true;
  std::ifstream in(list, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (int i = 1; i <= kFiles; ++i)
    if (text.find(FileName(i) + "           [Dir 12]  is on disk #1\r\n") == std::string::npos)
      return false;
  return true;
}

void Empty(const fs::path& directory) {
  fs::remove_all(directory);
  fs::create_directories(directory);
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::RunAsHelloWorld(argc, argv)) return 0;
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_copier BIN_DIR\n");
    return 2;
  }
  const fs::path bin = fs::absolute(argv[1]);
  char pattern[] = "/tmp/bench-copier-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 2;
  const fs::path work = pattern;
  fs::create_directories(work / "board" / "12");
  std::string order;
  for (int i = 1; i <= kFiles; ++i) {
    std::string bytes(kFileBytes, '\0');
    for (std::size_t k = 0; k < bytes.size(); ++k)
      bytes[k] = static_cast<char>((k * 2654435761u + static_cast<unsigned>(i)) >> 24);
    WriteBytes(work / "board" / "12" / FileName(i), bytes);
    order += FileName(i) + "\r\n12\r\n";
  }
  WriteBytes(work / "order.txt", order);
  WriteBytes(work / "DIRLIST", DirList());
  fs::create_symlink(bin / "COMMAND.COM", work / "COMMAND.COM");
  const std::string copyorder = (bin / "copyorder").string();

  // A failed run or a copy that did not arrive spoils the figure: the run ends with an error.
  bool ok = true;
  const bench::PairedRatio ratio = bench::TimePairs(
      kPairs,
      [&] {
        Empty(work / "floppy");
        const CopierRun copier = RunCopier(copyorder, work, false);
        ok = ok && copier.exit_code == 0 && AllArrived(work / "floppy", work / "files.lst");
        return copier.seconds;
      },
      [&] {
        Empty(work / "other");
        double cp_seconds = 0;
        for (int i = 1; i <= kFiles && ok; ++i) {
          const bench::ChildRun cp = bench::RunChild(
              {"/bin/cp", (work / "board" / "12" / FileName(i)).string(), (work / "other").string()},
              work.string());
          ok = ok && cp.exit_code == 0;
          cp_seconds += cp.seconds;
        }
        ok = ok && AllArrived(work / "other", {});
        return cp_seconds;
      });

  Empty(work / "floppy");
  const CopierRun watched = RunCopier(copyorder, work, true);
  ok = ok && watched.exit_code == 0 && AllArrived(work / "floppy", work / "files.lst");
  const long hello_kib = bench::HelloWorldPeakRssKib(work.string());

  if (std::getenv("BENCH_KEEP") == nullptr) fs::remove_all(work);
  if (!ok) {
    std::fprintf(stderr, "bench_copier: a run failed or a copy did not arrive (BENCH_KEEP=1 keeps %s)\n",
                 work.c_str());
    return 1;
  }
  std::printf("50 files of %zu bytes: copyorder %.1f ms, 50 x cp %.1f ms (medians of %d pairs)\n",
              kFileBytes, ratio.program_seconds * 1e3, ratio.floor_seconds * 1e3, ratio.pairs);
  bench::Report("copyorder 50-file order on a pty / 50 cp process runs", ratio, 1.5);
  std::printf("peak RSS: copyorder %ld KiB, hello world %ld KiB\n", watched.peak_kib, hello_kib);
  bench::Report("copyorder peak RSS / hello world",
                static_cast<double>(watched.peak_kib) / static_cast<double>(hello_kib), 2.0);
  return 0;
}
