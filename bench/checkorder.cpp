// checkorder over generated boards, against its strict floor (floor_dir_hash: one pass over
// each directory against a hash of the order's folded names), timed in pairs, both sides
// started the same way:
//   1. 110 directories of 2,000 files, 100 order names in mixed case, half of them on the
//      board.
//   2. The same with the names in the disk's own case.
//   3. One directory of 20,000 files, and one of 100,000.
//   4. Peak RSS of checkorder over a hello-world C++ program (this one, run with --hello).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kPairs = 21;
constexpr int kOrderNames = 100;

std::string FileName(int directory, int index) {
  char name[32];
  std::snprintf(name, sizeof name, "D%03dF%05d.ZIP", directory, index);
  return name;
}

// Every other letter in lower case: "d017f00042.zIp" and the like.
std::string MixedCase(std::string name) {
  for (std::size_t i = 0; i < name.size(); i += 2)
    if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] + 32);
  return name;
}

void Touch(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ::close(fd);
}

// A directory list line naming `first` and `second` (0: none) on drive P.
std::string DirListLine(int first, int second) {
  std::string line(70, ' ');
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02d", first);
  line[1] = digits[0];
  line[2] = digits[1];
  line[27] = 'P';
  if (second > 0) {
    std::snprintf(digits, sizeof digits, second >= 100 ? "%03d" : " %02d", second);
    line.replace(39, 3, digits);
    line[66] = 'P';
  }
  return line + "\r\n";
}

struct Board {
  fs::path root;
  int directories = 0;
  int files_per_directory = 0;
  std::vector<std::string> present;  // one name from each of several directories
  std::vector<std::string> absent;
};

// Board under `root`: drive P holds directories 1..count, drive R the list.
Board MakeBoard(const fs::path& root, int count, int files) {
  Board board{root, count, files, {}, {}};
  fs::create_directories(root / "R" / "ARLO");
  std::string list = "header\r\nheader\r\nheader\r\nheader\r\nheader\r\n";
  // Only the second field holds three digits: pair n with n + half, as a board lists them.
  const int half = (count + 1) / 2;
  for (int n = 1; n <= half; ++n) list += DirListLine(n, n + half <= count ? n + half : 0);
  bench::WriteBytes(root / "R" / "ARLO" / "DIRLIST", list);
  for (int n = 1; n <= count; ++n) {
    const fs::path dir = root / "P" / std::to_string(n);
    fs::create_directories(dir);
    for (int i = 0; i < files; ++i) Touch((dir / FileName(n, i)).string());
  }
  for (int k = 0; k < kOrderNames / 2; ++k) {
    board.present.push_back(FileName(1 + (k * 7) % count, (k * 37) % files));
    board.absent.push_back(FileName(1 + (k * 7) % count, files + k));
  }
  return board;
}

std::vector<std::string> OrderNames(const Board& board, bool mixed) {
  std::vector<std::string> names;
  for (int k = 0; k < kOrderNames / 2; ++k) {
    names.push_back(mixed ? MixedCase(board.present[k]) : board.present[k]);
    names.push_back(mixed ? MixedCase(board.absent[k]) : board.absent[k]);
  }
  return names;
}

fs::path WriteOrder(const Board& board, const std::vector<std::string>& names,
                    const std::string& file) {
  std::string text;
  for (const auto& name : names) text += name + "\r\n";
  const fs::path path = board.root / file;
  bench::WriteBytes(path, text);
  return path;
}

// The floor's arguments: the board's directories, then the names.
std::vector<std::string> FloorArgs(const std::string& floor, const Board& board,
                                   const std::vector<std::string>& names) {
  std::vector<std::string> args = {floor};
  for (int n = 1; n <= board.directories; ++n)
    args.push_back((board.root / "P" / std::to_string(n)).string());
  args.push_back("--");
  args.insert(args.end(), names.begin(), names.end());
  return args;
}

// The hit count of the found list: twice the pairs, so a wrong run cannot pass for a fast one.
std::size_t FoundLines(const Board& board) {
  FILE* f = std::fopen((board.root / "found.lst").c_str(), "rb");
  if (f == nullptr) return 0;
  std::size_t lines = 0;
  for (int c; (c = std::fgetc(f)) != EOF;) lines += c == '\n';
  std::fclose(f);
  return lines;
}

// What the floor printed: the (directory, name) pairs it matched.
long FloorMatches(const Board& board) {
  FILE* f = std::fopen((board.root / "floor.out").c_str(), "rb");
  if (f == nullptr) return -1;
  long matches = -1;
  if (std::fscanf(f, "%ld", &matches) != 1) matches = -1;
  std::fclose(f);
  return matches;
}

fs::path board_root;

void Expect(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench_checkorder: %s\n", what);
    if (std::getenv("BENCH_KEEP") == nullptr) fs::remove_all(board_root);
    std::exit(1);
  }
}

long peak_rss_kib = 0;

// checkorder on `order` against the floor, in pairs; every run must find what is there.
bench::PairedRatio Pairs(const std::string& bin, const Board& board, const fs::path& order,
                         const std::vector<std::string>& floor) {
  const std::vector<std::string> env = {"DOS_DRIVE_R=" + (board.root / "R").string(),
                                        "DOS_DRIVE_P=" + (board.root / "P").string()};
  return bench::TimePairs(
      kPairs,
      [&] {
        const auto run = bench::RunChild({bin + "/checkorder", order.string(), "found.lst"},
                                         board.root.string(), env);
        Expect(run.exit_code == 0, "checkorder failed");
        // Twice the hits: a name and its directory line each.
        Expect(FoundLines(board) == 2 * kOrderNames / 2, "wrong number of hits");
        peak_rss_kib = std::max(peak_rss_kib, run.peak_rss_kib);
        return run.seconds;
      },
      [&] {
        const auto run = bench::RunChild(floor, board.root.string(), {}, "",
                                         (board.root / "floor.out").string());
        Expect(run.exit_code == 0, "the floor failed");
        Expect(FloorMatches(board) == kOrderNames / 2, "the floor matched a wrong number");
        return run.seconds;
      });
}

}  // namespace

int main(int argc, char** argv) {
  if (bench::RunAsHelloWorld(argc, argv)) return 0;
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_checkorder BIN_DIR\n");
    return 2;
  }
  const std::string bin = fs::absolute(argv[1]).string();
  const fs::path root =
      fs::temp_directory_path() / ("bench-checkorder-" + std::to_string(::getpid()));
  fs::remove_all(root);
  board_root = root;

  const Board big = MakeBoard(root / "big", 110, 2000);
  const Board wide = MakeBoard(root / "wide", 1, 20000);
  const Board widest = MakeBoard(root / "widest", 1, 100000);
  // A listing read within 2 s of a directory's change is not trusted; let the board settle.
  std::this_thread::sleep_for(std::chrono::seconds(3));

  const std::string floor = bin + "/floor_dir_hash";
  const auto mixed = OrderNames(big, true);
  const auto exact = OrderNames(big, false);
  const auto wide_names = OrderNames(wide, true);
  const fs::path mixed_order = WriteOrder(big, mixed, "mixed.txt");
  const fs::path exact_order = WriteOrder(big, exact, "exact.txt");
  const fs::path wide_order = WriteOrder(wide, wide_names, "mixed.txt");
  const auto widest_names = OrderNames(widest, true);
  const fs::path widest_order = WriteOrder(widest, widest_names, "mixed.txt");

  bench::Report("checkorder 110 x 2,000, names in another case / one pass, hash of names",
                Pairs(bin, big, mixed_order, FloorArgs(floor, big, mixed)), 1.2);
  // A name missing as spelled needs every entry to rule out another spelling, so with half
  // the names absent every directory is read whole, as the floor reads it.
  bench::Report("checkorder 110 x 2,000, names in the disk's case / one pass, hash of names",
                Pairs(bin, big, exact_order, FloorArgs(floor, big, exact)), 1.2);
  bench::Report("checkorder 1 x 20,000, names in another case / one pass, hash of names",
                Pairs(bin, wide, wide_order, FloorArgs(floor, wide, wide_names)), 1.2);
  bench::Report("checkorder 1 x 100,000, names in another case / one pass, hash of names",
                Pairs(bin, widest, widest_order, FloorArgs(floor, widest, widest_names)), 1.2);

  const long hello_rss = bench::HelloWorldPeakRssKib(root.string());
  std::printf("peak RSS: checkorder %ld KiB, hello world %ld KiB\n", peak_rss_kib, hello_rss);
  bench::Report("checkorder peak RSS / hello world",
                static_cast<double>(peak_rss_kib) / static_cast<double>(hello_rss), 2.0);
  if (std::getenv("BENCH_KEEP") == nullptr) fs::remove_all(root);
  return 0;
}
