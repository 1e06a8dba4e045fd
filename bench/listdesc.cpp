// listdesc over a board whose listings are large: 200 file lines over 10 directories, each
// listing 1 MB with the wanted entries near its end, so that every file line reads nearly a
// whole listing. The floor is a process that reads the same files in the same order with a
// 64 KiB buffer.
#include <unistd.h>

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

constexpr int kDirectories = 10;
constexpr int kFilesPerDirectory = 20;
constexpr std::size_t kListingBytes = 1 << 20;
constexpr int kPairs = 31;

std::string FileName(int directory, int file) {
  char name[16];
  std::snprintf(name, sizeof name, "D%02dF%04d.ZIP", directory, file);
  return name;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Entries of two lines each: a name line and one continuation line, as board listings go.
std::string Listing(int directory) {
  std::string bytes;
  int filler = 0;
  while (bytes.size() < kListingBytes - 4096) {
    bytes += "OTHER" + std::to_string(filler++) + ".ZIP   23456  01-02-96  Some program or other, ";
    bytes += "shareware\r\n                              (continued description line)\r\n";
  }
  for (int file = 0; file < kFilesPerDirectory; ++file) {
    bytes += FileName(directory, file) + "   12345  03-04-96  The wanted entry\r\n";
    bytes += "                              its continuation\r\n";
  }
  return bytes;
}

std::string CustomerList() {
  std::string bytes =
      "These are the files you ordered from the Skyport 4 BBS\r\n"
      "that we could find with the names and directory numbers\r\n"
      "that you supplied us with. In some cases we may have sub-\r\n"
      "stituted files of one kind with another of the same kind \r\n"
      "if we could not find the one you mentioned. Enjoy and thanks!\r\n\r\n\r\n";
  const std::string separator(64, '-');
  bytes += separator + "\r\n";
  for (int directory = 1; directory <= kDirectories; ++directory)
    for (int file = 0; file < kFilesPerDirectory; ++file) {
      std::string line = FileName(directory, file);
      line.resize(20, ' ');
      bytes += line + " [Dir " + std::to_string(directory) + "]  is on disk #1\r\n";
    }
  return bytes + separator + "\r\n";
}

// The floor's arguments: every listing read once per file line, and the index once per
// directory, in listdesc's order.
std::vector<std::string> FloorReads(const std::string& floor, const fs::path& board) {
  std::vector<std::string> args = {floor, "read"};
  for (int directory = 1; directory <= kDirectories; ++directory) {
    args.insert(args.end(), {"1", (board / "finddsc.drs").string()});
    args.insert(args.end(), {std::to_string(kFilesPerDirectory),
                             (board / "P" / "LISTS" / ("DIR" + std::to_string(directory))).string()});
  }
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string bin = argc > 1 ? argv[1] : "build/bin";
  const fs::path board = fs::temp_directory_path() / ("bench_listdesc_" + std::to_string(getpid()));
  fs::create_directories(board / "P" / "LISTS");
  std::string index;
  for (int directory = 1; directory <= kDirectories; ++directory) {
    WriteBytes(board / "P" / "LISTS" / ("DIR" + std::to_string(directory)), Listing(directory));
    index += std::to_string(directory) + "\r\nP:\\LISTS\\DIR" + std::to_string(directory) + "\r\n";
  }
  WriteBytes(board / "finddsc.drs", index);
  const std::string list = CustomerList();
  // Directories younger than 2 s are read again at each look-up, on purpose; let them age.
  std::this_thread::sleep_for(std::chrono::seconds(3));

  const std::string drive = "DOS_DRIVE_P=" + (board / "P").string();
  const std::string program = fs::absolute(fs::path(bin) / "listdesc").string();
  const std::vector<std::string> floor = FloorReads(bench::FloorProcess(fs::absolute(bin)), board);
  bool failed = false;
  const bench::PairedRatio ratio = bench::TimePairs(
      kPairs,
      [&] {
        WriteBytes(board / "files.lst", list);  // listdesc erases it at its end
        const bench::ChildRun run = bench::RunChild({program}, board.string(), {drive}, "", "",
                                                    (board / "screen.txt").string());
        if (run.exit_code != 0) {
          std::fprintf(stderr, "listdesc exit %d\n", run.exit_code);
          failed = true;
        }
        return run.seconds;
      },
      [&] {
        const bench::ChildRun run = bench::RunChild(floor, board.string());
        failed = failed || run.exit_code != 0;
        return run.seconds;
      });

  // Every file line must have found its entry, or the run measured the wrong thing.
  std::size_t found = 0;
  if (std::ifstream letter(board / "files.dsc", std::ios::binary); letter) {
    for (std::string line; std::getline(letter, line);)
      if (line.find("The wanted entry") != std::string::npos) ++found;
  }
  if (std::getenv("BENCH_KEEP") == nullptr) fs::remove_all(board);
  else std::printf("board kept in %s\n", board.c_str());
  if (failed || found != kDirectories * kFilesPerDirectory) {
    std::fprintf(stderr, "bench_listdesc: listdesc failed\n");
    return 1;
  }
  bench::Report("listdesc 200 files in 10 listings of 1 MB / reads of them", ratio, 1.2);
  return 0;
}
