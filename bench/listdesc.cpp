// listdesc against its one-pass floor (bench/floor/listdesc_floor.cpp: each directory group's
// listing read once in 64 KiB reads with a hash of the group's folded names, the letter written
// in 256 KiB blocks; the two letters must be the same, byte for byte), on
// boards whose listings are large and hold the wanted entries near their end, so that every
// group reads nearly its whole listing: many groups, one group of many files, and a few files
// in a listing of 100 MB. Also listdesc's peak memory over that of a hello-world C++ program,
// on the largest listing.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"

namespace {

namespace fs = std::filesystem;

struct Row {
  int directories;
  int files_per_directory;
  std::size_t listing_bytes;
  int pairs;
  const char* title;
};

std::string FileName(int directory, int file) {
  char name[32];  // 12 characters: a DOS name
  std::snprintf(name, sizeof name, "D%02dF%04d.ZIP", directory, file);
  return name;
}

using bench::WriteBytes;

// Entries of two lines each, a name line and one continuation line, as board listings go;
// written a piece at a time, since a child's peak memory counts what this process had at its
// fork.
void WriteListing(const fs::path& path, const Row& row, int directory) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string piece;
  std::size_t written = 0;
  for (int filler = 0;
       written + piece.size() < row.listing_bytes - 4096 - 80 * row.files_per_directory;) {
    piece += "OTHER" + std::to_string(filler++) + ".ZIP   23456  01-02-96  Some program or other, ";
    piece += "shareware\r\n                              (continued description line)\r\n";
    if (piece.size() > (1 << 16)) {
      out << piece;
      written += piece.size();
      piece.clear();
    }
  }
  for (int file = 0; file < row.files_per_directory; ++file) {
    piece += FileName(directory, file) + "   12345  03-04-96  The wanted entry\r\n";
    piece += "                              its continuation\r\n";
  }
  out << piece;
}

std::string CustomerList(const Row& row) {
  std::string bytes =
      "These are the files you ordered from the Skyport 4 BBS\r\n"
      "that we could find with the names and directory numbers\r\n"
      "that you supplied us with. In some cases we may have sub-\r\n"
      "stituted files of one kind with another of the same kind \r\n"
      "if we could not find the one you mentioned. Enjoy and thanks!\r\n\r\n\r\n";
  const std::string separator(64, '-');
  bytes += separator + "\r\n";
  for (int directory = 1; directory <= row.directories; ++directory)
    for (int file = 0; file < row.files_per_directory; ++file) {
      std::string line = FileName(directory, file);
      line.resize(20, ' ');
      bytes += line + " [Dir " + std::to_string(directory) + "]  is on disk #1\r\n";
    }
  return bytes + separator + "\r\n";
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t WantedEntries(const fs::path& letter_path) {
  std::size_t found = 0;
  if (std::ifstream letter(letter_path, std::ios::binary); letter) {
    for (std::string line; std::getline(letter, line);)
      if (line.find("The wanted entry") != std::string::npos) ++found;
  }
  return found;
}

// Times one row on a board of its own; false when listdesc or its floor failed, or either
// missed an entry.
bool TimeRow(const std::string& bin, const Row& row, long& peak) {
  const fs::path board = fs::temp_directory_path() / ("bench_listdesc_" + std::to_string(getpid()));
  fs::remove_all(board);
  fs::create_directories(board / "P" / "LISTS");
  std::string index;
  for (int directory = 1; directory <= row.directories; ++directory) {
    WriteListing(board / "P" / "LISTS" / ("DIR" + std::to_string(directory)), row, directory);
    index += std::to_string(directory) + "\r\nP:\\LISTS\\DIR" + std::to_string(directory) + "\r\n";
  }
  WriteBytes(board / "finddsc.drs", index);
  const std::string list = CustomerList(row);
  WriteBytes(board / "files.lst", list);
  // Directories younger than 2 s are read again at each look-up, on purpose; let them age.
  std::this_thread::sleep_for(std::chrono::seconds(3));

  const std::string drive = "DOS_DRIVE_P=" + (board / "P").string();
  bool failed = false;
  std::size_t floor_found = 0;
  std::string floor_letter;
  peak = 0;
  const bench::PairedRatio ratio = bench::TimePairs(
      row.pairs,
      [&] {
        WriteBytes(board / "files.lst", list);  // listdesc erases it at its end
        const bench::ChildRun run = bench::RunChild({bin + "/listdesc"}, board.string(), {drive},
                                                    "", "", (board / "screen.txt").string());
        if (run.exit_code != 0) {
          std::fprintf(stderr, "listdesc exit %d\n", run.exit_code);
          failed = true;
        }
        peak = std::max(peak, run.peak_rss_kib);
        return run.seconds;
      },
      [&] {
        WriteBytes(board / "files.lst", list);
        // Both sides replace a letter that is there; the program's is kept for the check.
        fs::copy_file(board / "files.dsc", board / "program.dsc",
                      fs::copy_options::overwrite_existing);
        const bench::ChildRun run =
            bench::RunChild({bin + "/floor_listdesc"}, board.string(), {drive}, "", "",
                            (board / "floor_screen.txt").string());
        failed = failed || run.exit_code != 0;
        floor_found = WantedEntries(board / "files.dsc");
        floor_letter = ReadAll(board / "files.dsc");
        fs::rename(board / "program.dsc", board / "files.dsc");
        return run.seconds;
      });
  // Every file line must have found its entry, or the run measured the wrong thing.
  const std::size_t wanted = static_cast<std::size_t>(row.directories * row.files_per_directory);
  const std::size_t found = WantedEntries(board / "files.dsc");
  const bool same = ReadAll(board / "files.dsc") == floor_letter;
  if (std::getenv("BENCH_KEEP") == nullptr)
    fs::remove_all(board);
  else
    std::printf("board kept in %s\n", board.c_str());
  if (failed || found != wanted || floor_found != wanted || !same) {
    std::fprintf(stderr, "bench_listdesc: listdesc or its floor failed (%s)\n", row.title);
    return false;
  }
  bench::Report(row.title, ratio, 1.3);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::RunAsHelloWorld(argc, argv)) return 0;
  const std::string bin = fs::absolute(argc > 1 ? argv[1] : "build/bin").string();
  const Row rows[] = {
      {10, 20, 1 << 20, 31, "listdesc 200 files in 10 listings of 1 MB / one-pass floor"},
      {1, 1000, 1 << 20, 31, "listdesc 1,000 files in one listing of 1 MB / one-pass floor"},
      {1, 10000, 1 << 20, 31, "listdesc 10,000 files in one listing of 1 MB / one-pass floor"},
      {1, 20, 100 << 20, 21, "listdesc 20 files in one listing of 100 MB / one-pass floor"},
  };
  bool ok = true;
  long peak = 0;
  for (const Row& row : rows) ok = ok && TimeRow(bin, row, peak);
  if (ok) {
    const long hello = bench::HelloWorldPeakRssKib(fs::temp_directory_path().string());
    std::printf("peak RSS on the 100 MB listing: listdesc %ld KiB, hello world %ld KiB\n", peak,
                hello);
    bench::Report("listdesc peak RSS, 100 MB listing / hello-world C++ program",
                  static_cast<double>(peak) / static_cast<double>(hello), 2.0);
  }
  return ok ? 0 : 1;
}
