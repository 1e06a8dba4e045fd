// The programs on FAT images (reached through mtools), timed in pairs against their floors:
//   1. copyorder filling a 50-file order of 20,000-byte files onto a fresh 1.44 MB image,
//      driven through a pseudo-terminal with pauses skipped, against floor_mcopy: mcopy started
//      once for every file onto a fresh image, and nothing else; and against the same floor
//      that syncs the image after each copy, as every copy the copier lists is synced.
//   2. checkorder over a board directory of 2,000 files on a FAT image, against the same
//      checkorder over the same directory on the host.
// Each image, the copier's and the floor's alike, is made before its run with `floppy new`, as
// an operator makes them (a blank 1.44 MB image with every block written, so that no copy
// allocates blocks of the host's disk), and checked after it; neither is counted.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kPairs = 21;
constexpr int kOrderFiles = 50;
constexpr std::size_t kOrderBytes = 20000;
constexpr int kBoardFiles = 2000;
constexpr int kOrderNames = 100;

using bench::WriteBytes;

std::string Name(const char* format, int i) {
  char name[24];
  std::snprintf(name, sizeof name, format, i);
  return name;
}

// A directory list naming directory `number` on drive `drive`.
std::string DirList(int number, char drive) {
  std::string line(70, ' ');
  const std::string digits = Name("%02d", number);
  line.replace(1, 2, digits);
  line[27] = drive;
  std::string list;
  for (int i = 0; i < 5; ++i) list += "header\r\n";
  return list + line + "\r\n";
}

// Runs a tool quietly; false when it failed.
bool Quiet(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A fresh blank image at `image`, by `floppy new` on a drive slot of its own beside it.
bool MakeImage(const fs::path& bin, const fs::path& image) {
  const fs::path slot = image.string() + ".slot";
  fs::remove(image);
  fs::remove(slot);
  return Quiet("DOS_DRIVE_Z='" + slot.string() + "' '" + (bin / "floppy").string() + "' new Z: '" +
               image.string() + "'");
}

// The count of files in the image's directory `directory`, by mdir's bare listing.
int FilesOnImage(const fs::path& image, const std::string& directory = "::/") {
  const std::string command = "MTOOLSRC=/dev/null MTOOLS_NO_VFAT=1 mdir -b -i '" + image.string() +
                              "' " + directory + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  int lines = 0;
  for (int c; (c = std::fgetc(pipe)) != EOF;) lines += c == '\n';
  return ::pclose(pipe) == 0 ? lines : -1;
}

// The copier's seconds for the order onto `image`, or a negative number when it failed.
double RunCopier(const std::string& copyorder, const fs::path& work, const fs::path& image) {
  const bench::CopierRun run =
      bench::RunCopierOnPty(copyorder, work.string(), image.string(), "order.txt", false);
  return run.exit_code == 0 ? run.seconds : -1;
}

void MakeOrder(const fs::path& work) {
  fs::create_directories(work / "board" / "12");
  std::string order;
  for (int i = 1; i <= kOrderFiles; ++i) {
    std::string bytes(kOrderBytes, '\0');
    for (std::size_t k = 0; k < bytes.size(); ++k)
      bytes[k] = static_cast<char>((k * 2654435761u + static_cast<unsigned>(i)) >> 24);
    WriteBytes(work / "board" / "12" / Name("FILE%04d.ZIP", i), bytes);
    order += Name("FILE%04d.ZIP", i) + "\r\n12\r\n";
  }
  WriteBytes(work / "order.txt", order);
  WriteBytes(work / "DIRLIST", DirList(12, 'N'));
}

// Board directory 1 of drive P with kBoardFiles empty files, on the host under `host` and on
// the image `image`; the list on drive R; the order: half the names there, in mixed case.
bool MakeBoard(const fs::path& bin, const fs::path& root, const fs::path& host,
               const fs::path& image) {
  fs::create_directories(root / "R" / "ARLO");
  WriteBytes(root / "R" / "ARLO" / "DIRLIST", DirList(1, 'P'));
  fs::create_directories(host / "1");
  std::string sources;
  for (int i = 0; i < kBoardFiles; ++i) {
    const fs::path file = host / "1" / Name("F%07d.ZIP", i);
    WriteBytes(file, "");
    sources += " '" + file.string() + "'";
  }
  std::string order;
  for (int k = 0; k < kOrderNames; ++k) {
    std::string name = Name("f%07d.zIp", k % 2 == 0 ? (k * 37) % kBoardFiles : kBoardFiles + k);
    order += name + "\r\n";
  }
  WriteBytes(root / "work" / "order.txt", order);
  const std::string on = "MTOOLSRC=/dev/null MTOOLS_NO_VFAT=1 ";
  return MakeImage(bin, image) && Quiet(on + "mmd -i '" + image.string() + "' ::/1") &&
         Quiet(on + "mcopy -i '" + image.string() + "'" + sources + " ::/1/") &&
         FilesOnImage(image, "::/1") == kBoardFiles;
}

// The found list's lines: two for every name found, so a wrong run cannot pass for a fast one.
std::size_t FoundLines(const fs::path& list) {
  std::ifstream in(list, std::ios::binary);
  std::size_t lines = 0;
  for (char c; in.get(c);) lines += c == '\n';
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::RunAsHelloWorld(argc, argv)) return 0;
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_fat_volume BIN_DIR\n");
    return 2;
  }
  if (!Quiet("command -v mcopy")) {
    std::printf("bench_fat_volume: skipped, mtools is not installed\n");
    return 0;
  }
  const fs::path bin = fs::absolute(argv[1]);
  char pattern[] = "/tmp/bench-fat-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 2;
  const fs::path work = pattern;
  MakeOrder(work);
  fs::create_symlink(bin / "COMMAND.COM", work / "COMMAND.COM");
  std::vector<std::string> floor_args = {(bin / "floor_mcopy").string(),
                                         (work / "floor.img").string()};
  for (int i = 1; i <= kOrderFiles; ++i)
    floor_args.push_back((work / "board" / "12" / Name("FILE%04d.ZIP", i)).string());

  bool ok = true;
  const auto copier_run = [&] {
    ok = ok && MakeImage(bin, work / "floppy.img");
    const double seconds = RunCopier((bin / "copyorder").string(), work, work / "floppy.img");
    ok = ok && seconds >= 0 && FilesOnImage(work / "floppy.img") == kOrderFiles;
    return seconds;
  };
  std::vector<std::string> synced_floor_args = floor_args;
  synced_floor_args.insert(synced_floor_args.begin() + 1, "--sync");
  const auto floor_run = [&](const std::vector<std::string>& args) {
    ok = ok && MakeImage(bin, work / "floor.img");
    const bench::ChildRun run = bench::RunChild(args, work.string());
    ok = ok && run.exit_code == 0 && FilesOnImage(work / "floor.img") == kOrderFiles;
    return run.seconds;
  };
  bench::SettlePageCache();
  const bench::PairedRatio order =
      bench::TimePairs(kPairs, copier_run, [&] { return floor_run(floor_args); });
  const bench::PairedRatio synced_order =
      bench::TimePairs(kPairs, copier_run, [&] { return floor_run(synced_floor_args); });

  const fs::path board = work / "checker";
  fs::create_directories(board / "work");
  ok = ok && MakeBoard(bin, board, board / "P", board / "P.img");
  const std::string checkorder = (bin / "checkorder").string();
  const auto check_run = [&](const fs::path& drive_p) {
    fs::remove(board / "work" / "found.lst");
    const bench::ChildRun run = bench::RunChild(
        {checkorder, "order.txt", "found.lst"}, (board / "work").string(),
        {"DOS_DRIVE_P=" + drive_p.string(), "DOS_DRIVE_R=" + (board / "R").string()});
    ok = ok && run.exit_code == 0 && FoundLines(board / "work" / "found.lst") == kOrderNames;
    return run.seconds;
  };
  const bench::PairedRatio search = bench::TimePairs(
      kPairs, [&] { return check_run(board / "P.img"); }, [&] { return check_run(board / "P"); });

  if (std::getenv("BENCH_KEEP") == nullptr) fs::remove_all(work);
  if (!ok) {
    std::fprintf(
        stderr, "bench_fat_volume: a run failed or a copy did not arrive (BENCH_KEEP=1 keeps %s)\n",
        work.c_str());
    return 1;
  }
  bench::Report("copyorder 50-file order onto a FAT image / mcopy started 50 times", order, 1.5);
  bench::Report("copyorder 50-file order onto a FAT image / mcopy and a sync 50 times",
                synced_order, 1.5);
  bench::Report("checkorder, 2,000-file directory on a FAT image / on the host", search, 2.0);
  return 0;
}
