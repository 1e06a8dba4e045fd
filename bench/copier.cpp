// copyorder filling orders onto one directory, driven through a pseudo-terminal with pauses
// skipped (TOOLKIT_PAUSE_SCALE=0), against a minimal fully static copier started once for
// every file as the copier starts its interpreter (names::RunProgram, the command tail as its
// one argument), making the copy the interpreter must make: whole or not at all, and on the
// disk (floor_static_copy). The two are timed alternately, pair after pair; the median ratio
// is the figure.
//   1. A 50-file order of 20,000-byte files (a floppy's worth).
//   2. 2,999 files of 2,000 bytes onto one directory.
//   3. The time per file of (2) over the time per file of 50 such files: what a file costs
//      must not grow with the files already there.
// Then the copier's peak RSS during a 50-file run (read from /proc while it runs, so its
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
#include "names/names.hpp"
#include "names/program_by_name.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kPairs = 21;

// The files of one order, all in one board directory and of one size.
struct OrderSet {
  int directory;
  int files;
  std::size_t bytes;
  std::string order_file;
};
const OrderSet kFloppy{12, 50, 20000, "order.txt"};  // 50 of them fit one 1.44 MB floppy
const OrderSet kMany{13, 2999, 2000, "many.txt"};
const OrderSet kFew{13, 50, 2000, "few.txt"};

std::string FileName(int i) {
  char name[24];
  std::snprintf(name, sizeof name, "FILE%04d.ZIP", i);
  return name;
}

std::string SourceOf(const OrderSet& set, int i) {
  return "board/" + std::to_string(set.directory) + "/" + FileName(i);
}

using bench::WriteBytes;

// The directory list naming directories 12 and 13 on drive N.
std::string DirList() {
  std::string line(70, ' ');
  line.replace(1, 2, "12");
  line[27] = 'N';
  line.replace(40, 2, "13");
  line[66] = 'N';
  std::string list;
  for (int i = 0; i < 5; ++i) list += "header\r\n";
  return list + line + "\r\n";
}

// All the set's files arrived whole, and files.lst lists each of them.
bool AllArrived(const OrderSet& set, const fs::path& directory, const fs::path& list) {
  for (int i = 1; i <= set.files; ++i) {
    std::error_code error;
    if (fs::file_size(directory / FileName(i), error) != set.bytes || error) return false;
  }
  if (list.empty()) return true;
  std::ifstream in(list, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string where =
      "         [Dir " + std::to_string(set.directory) + "]  is on disk #1\r\n";
  std::size_t at = 0;
  for (int i = 1; i <= set.files; ++i) {
    at = text.find(FileName(i) + where, at);
    if (at == std::string::npos) return false;
  }
  return true;
}

void MakeOrder(const fs::path& work, const OrderSet& set) {
  std::string order;
  for (int i = 1; i <= set.files; ++i) {
    std::string bytes(set.bytes, '\0');
    for (std::size_t k = 0; k < bytes.size(); ++k)
      bytes[k] = static_cast<char>((k * 2654435761u + static_cast<unsigned>(i)) >> 24);
    WriteBytes(work / SourceOf(set, i), bytes);
    order += FileName(i) + "\r\n" + std::to_string(set.directory) + "\r\n";
  }
  WriteBytes(work / set.order_file, order);
}

void Empty(const fs::path& directory) {
  fs::remove_all(directory);
  fs::create_directories(directory);
}

}  // namespace

int main(int argc, char** argv) {
  names::Names names;  // the drive map and listings the starts resolve through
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
  fs::create_directories(work / "board" / "13");
  MakeOrder(work, kFloppy);
  MakeOrder(work, kMany);
  MakeOrder(work, kFew);
  WriteBytes(work / "DIRLIST", DirList());
  fs::create_symlink(bin / "COMMAND.COM", work / "COMMAND.COM");
  fs::create_symlink(bin / "floor_static_copy", work / "FLOORCPY");
  const std::string copyorder = (bin / "copyorder").string();
  // The floor starts its copier from here, by a name relative to here, as the copier does.
  fs::current_path(work);

  // A failed run or a copy that did not arrive spoils the figure: the run ends with an error.
  bool ok = true;
  const auto copier_run = [&](const OrderSet& set) {
    Empty(work / "floppy");
    const bench::CopierRun copier = bench::RunCopierOnPty(
        copyorder, work.string(), (work / "floppy").string(), set.order_file, false);
    ok = ok && copier.exit_code == 0 && AllArrived(set, work / "floppy", work / "files.lst");
    return copier.seconds;
  };
  const auto floor_run = [&](const OrderSet& set) {
    Empty(work / "other");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= set.files && ok; ++i) {
      const run::ProgramRun copy =
          names::RunProgram(names, "FLOORCPY", SourceOf(set, i) + " other/" + FileName(i), {});
      ok = ok && copy.started && copy.exit_code == 0;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ok = ok && AllArrived(set, work / "other", {});
    return seconds;
  };

  const bench::PairedRatio floppy = bench::TimePairs(
      kPairs, [&] { return copier_run(kFloppy); }, [&] { return floor_run(kFloppy); });
  const bench::PairedRatio many = bench::TimePairs(
      kPairs, [&] { return copier_run(kMany); }, [&] { return floor_run(kMany); });
  const bench::PairedRatio growth = bench::TimePairs(
      kPairs, [&] { return copier_run(kMany) / kMany.files; },
      [&] { return copier_run(kFew) / kFew.files; });

  Empty(work / "floppy");
  const bench::CopierRun watched = bench::RunCopierOnPty(
      copyorder, work.string(), (work / "floppy").string(), kFloppy.order_file, true);
  ok = ok && watched.exit_code == 0 && AllArrived(kFloppy, work / "floppy", work / "files.lst");
  const long hello_kib = bench::HelloWorldPeakRssKib(work.string());

  fs::current_path("/");
  if (std::getenv("BENCH_KEEP") == nullptr) fs::remove_all(work);
  if (!ok) {
    std::fprintf(stderr,
                 "bench_copier: a run failed or a copy did not arrive (BENCH_KEEP=1 keeps %s)\n",
                 work.c_str());
    return 1;
  }
  std::printf("50 files of %zu bytes: copyorder %.1f ms, the static copier 50 times %.1f ms\n",
              kFloppy.bytes, floppy.program_seconds * 1e3, floppy.floor_seconds * 1e3);
  bench::Report("copyorder 50-file order on a pty / a static copier started 50 times", floppy, 1.5);
  std::printf("%d files of %zu bytes: copyorder %.3f ms a file, at 50 files %.3f ms a file\n",
              kMany.files, kMany.bytes, growth.program_seconds * 1e3, growth.floor_seconds * 1e3);
  bench::Report("copyorder 2,999 files onto one directory / a static copier 2,999 times", many,
                1.5);
  bench::Report("copyorder time a file: 2,999 files / 50 files", growth, 1.1);
  std::printf("peak RSS: copyorder %ld KiB, hello world %ld KiB\n", watched.peak_kib, hello_kib);
  bench::Report("copyorder peak RSS / hello world",
                static_cast<double>(watched.peak_kib) / static_cast<double>(hello_kib), 2.0);
  return 0;
}
