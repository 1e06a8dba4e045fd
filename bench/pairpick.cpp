// pairpick with 100 names against a lookup file of 20,000 lines (about 1.5 MB), which it reads
// from its start for every name. The floor is a process that opens the lookup file and reads
// it with a 64 KiB buffer 100 times. Also pairpick's peak memory over that of a hello-world C++
// program.
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kLookupPairs = 10000;  // 20,000 lines
constexpr int kNames = 100;
constexpr int kPairs = 31;

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Pairs of a file name and its description, as a board's listing gives them.
std::string LookupFile() {
  std::string bytes;
  char line[200];
  for (int i = 0; i < kLookupPairs; ++i) {
    std::snprintf(line, sizeof line, "FILE%05d.ZIP\r\n", i);
    bytes += line;
    std::snprintf(line, sizeof line,
                  "%05d  A program for the board, version %d.%d, with its documents and a "
                  "sample setup files; shareware, 01-02-96, uploaded by a caller\r\n",
                  i * 7 % 100000, i % 10, i % 7);
    bytes += line;
  }
  return bytes;
}

// Half of the names are in the lookup file in another letter case, half are not there.
std::string NamesFile() {
  std::string bytes;
  char line[64];
  for (int i = 0; i < kNames; ++i) {
    if (i % 2 == 0) std::snprintf(line, sizeof line, "file%05d.zip\r\n", i * 97 % kLookupPairs);
    else std::snprintf(line, sizeof line, "MISSING%03d.ZIP\r\n", i);
    bytes += line;
  }
  return bytes;
}

std::size_t CountLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::RunAsHelloWorld(argc, argv)) return 0;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s BIN_DIR\n", argv[0]);
    return 2;
  }
  const std::string bin = fs::absolute(argv[1]).string();
  const std::string pairpick = bin + "/pairpick";
  const fs::path dir = fs::temp_directory_path() / ("bench-pairpick-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  WriteBytes(dir / "lookup.txt", LookupFile());
  WriteBytes(dir / "names.txt", NamesFile());
  std::printf("lookup file: %ju bytes, %d lines; %d names\n",
              static_cast<uintmax_t>(fs::file_size(dir / "lookup.txt")), 2 * kLookupPairs, kNames);

  const std::vector<std::string> run = {pairpick, "names.txt", "lookup.txt", "out.txt"};
  const std::vector<std::string> floor = {bench::FloorProcess(bin), "read",
                                          std::to_string(kNames), "lookup.txt"};
  long peak = 0;
  bool failed = false;
  const bench::PairedRatio ratio = bench::TimePairs(
      kPairs,
      [&] {
        const bench::ChildRun again = bench::RunChild(run, dir.string());
        failed = failed || again.exit_code != 0;
        peak = std::max(peak, again.peak_rss_kib);
        return again.seconds;
      },
      [&] {
        const bench::ChildRun plain = bench::RunChild(floor, dir.string());
        failed = failed || plain.exit_code != 0;
        return plain.seconds;
      });
  // Every other name is there: its partner must have been written, or the run measured the
  // wrong thing.
  if (failed || CountLines(dir / "out.txt") != kNames + kNames / 2) {
    std::fprintf(stderr, "bench_pairpick: pairpick or its floor failed\n");
    return 1;
  }
  bench::Report("pairpick 100 names x 20,000-line lookup / 100 reads of it", ratio, 1.2);

  const long hello = bench::HelloWorldPeakRssKib(dir.string());
  std::printf("peak RSS: pairpick %ld KiB, hello world %ld KiB\n", peak, hello);
  bench::Report("pairpick peak RSS / hello-world C++ program", static_cast<double>(peak) /
                static_cast<double>(hello), 2.0);
  fs::remove_all(dir);
  return 0;
}
