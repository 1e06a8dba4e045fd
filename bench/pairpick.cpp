// pairpick against its one-pass floor (bench/floor/pairpick_floor.cpp: the names in a hash of
// their folded texts, one pass over the lookup file in 64 KiB reads, partners kept where they
// are first copied, the output written in 256 KiB blocks), on lookup files of file-name and
// description pairs as a board's listing gives them: few names and many, a small lookup file
// and one of 150 MB. The outputs must be the same, byte for byte. Also pairpick's
// peak memory over that of a hello-world C++ program, on the largest lookup file.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.hpp"

namespace {

namespace fs = std::filesystem;

struct Row {
  int names;
  int lookup_pairs;  // lines / 2
  int pairs;         // timed pairs
  const char* title;
};

// Written a piece at a time: the benchmark must not hold the file, since a child's peak
// memory counts what this process had at its fork.
void WriteLookup(const fs::path& path, int pairs) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  char line[200];
  for (int i = 0; i < pairs; ++i) {
    std::snprintf(line, sizeof line,
                  "FILE%07d.ZIP\r\n%05d  A program for the board, version %d.%d, with its "
                  "documents and a sample setup files; shareware, 01-02-96, uploaded by a "
                  "caller\r\n",
                  i, i * 7 % 100000, i % 10, i % 7);
    out << line;
  }
}

// Half of the names are in the lookup file in another letter case, half are not there.
void WriteNames(const fs::path& path, int names, int lookup_pairs) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  char line[64];
  for (int i = 0; i < names; ++i) {
    if (i % 2 == 0)
      std::snprintf(line, sizeof line, "file%07d.zip\r\n",
                    static_cast<int>(static_cast<long>(i) * 97 % lookup_pairs));
    else
      std::snprintf(line, sizeof line, "MISSING%07d.ZIP\r\n", i);
    out << line;
  }
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Times one row; false when pairpick or its floor failed or their outputs differ.
bool TimeRow(const std::string& bin, const fs::path& dir, const Row& row, long& peak) {
  WriteLookup(dir / "lookup.txt", row.lookup_pairs);
  WriteNames(dir / "names.txt", row.names, row.lookup_pairs);
  std::printf("lookup file: %ju bytes, %d lines; %d names\n",
              static_cast<uintmax_t>(fs::file_size(dir / "lookup.txt")), 2 * row.lookup_pairs,
              row.names);
  std::fflush(stdout);
  const std::vector<std::string> run = {bin + "/pairpick", "names.txt", "lookup.txt", "out.txt"};
  const std::vector<std::string> floor = {bin + "/floor_pairpick", "names.txt", "lookup.txt",
                                          "floor.txt"};
  bool failed = false;
  peak = 0;
  const bench::PairedRatio ratio = bench::TimePairs(
      row.pairs,
      [&] {
        const bench::ChildRun child = bench::RunChild(run, dir.string());
        failed = failed || child.exit_code != 0;
        peak = std::max(peak, child.peak_rss_kib);
        return child.seconds;
      },
      [&] {
        const bench::ChildRun child = bench::RunChild(floor, dir.string());
        failed = failed || child.exit_code != 0;
        return child.seconds;
      });
  // The floor did the same work: the same output, byte for byte, with every other name's
  // partner in it.
  const std::string output = ReadAll(dir / "out.txt");
  const std::size_t lines =
      static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n'));
  if (failed || output != ReadAll(dir / "floor.txt") ||
      lines != static_cast<std::size_t>(row.names + row.names / 2)) {
    std::fprintf(stderr, "bench_pairpick: pairpick or its floor failed (%s)\n", row.title);
    return false;
  }
  bench::Report(row.title, ratio, 1.3);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::RunAsHelloWorld(argc, argv)) return 0;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s BIN_DIR\n", argv[0]);
    return 2;
  }
  const std::string bin = fs::absolute(argv[1]).string();
  const fs::path dir = fs::temp_directory_path() / ("bench-pairpick-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const Row rows[] = {
      {100, 10000, 31, "pairpick 100 names x 20,000-line lookup / one-pass floor"},
      {10000, 10000, 31, "pairpick 10,000 names x 20,000-line lookup / one-pass floor"},
      {100000, 100000, 31, "pairpick 100,000 names x 200,000-line lookup / one-pass floor"},
      {100, 1000000, 21, "pairpick 100 names x 2,000,000-line lookup (150 MB) / one-pass floor"},
  };
  bool ok = true;
  long peak = 0;
  for (const Row& row : rows) ok = ok && TimeRow(bin, dir, row, peak);
  if (ok) {
    const long hello = bench::HelloWorldPeakRssKib(dir.string());
    std::printf("peak RSS on the 150 MB lookup: pairpick %ld KiB, hello world %ld KiB\n", peak,
                hello);
    bench::Report("pairpick peak RSS, 150 MB lookup / hello-world C++ program",
                  static_cast<double>(peak) / static_cast<double>(hello), 2.0);
  }
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
