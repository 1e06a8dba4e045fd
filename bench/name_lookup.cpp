// Case-blind name look-up over a board of 110 directories of 2,000 files: 11,000 FileExists
// calls, 100 per directory and half of them misses, the way the order checker makes them.
//
// Names in another case than the disk's, and names in the disk's case of which half are
// misses: over a floor of reading each directory once and making the 11,000 exact-name stat
// calls. Hits alone in the disk's case: over their stat calls. Every timed run starts with no
// listing kept. Both sides run in this process, timed alternately in pairs.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "names/dir_listing.hpp"
#include "names/file_exists.hpp"
#include "names/names.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int kDirectories = 110;
constexpr int kFilesPerDirectory = 2000;
constexpr int kLookupsPerDirectory = 100;
constexpr int kPairs = 21;

std::string DiskName(int file) {
  char name[16];
  std::snprintf(name, sizeof name, "PROG%04d.ZIP", file);
  return name;
}

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

struct Lookup {
  std::string dos_name;   // as the checker passes it
  std::string host_path;  // the exact host path, for the floor's stat
};

// Directory d's 100 look-ups: even ones hit a file, odd ones name a file that is not there.
std::vector<Lookup> Lookups(const fs::path& board, bool disk_case) {
  std::vector<Lookup> lookups;
  for (int d = 1; d <= kDirectories; ++d) {
    for (int i = 0; i < kLookupsPerDirectory; ++i) {
      const std::string disk = i % 2 == 0 ? DiskName(i * 19 % kFilesPerDirectory)
                                          : "MISS" + std::to_string(1000 + i) + ".ZIP";
      const std::string asked = disk_case ? disk : Lower(disk);
      lookups.push_back(
          {"B:\\" + std::to_string(d) + "\\" + asked, (board / std::to_string(d) / disk).string()});
    }
  }
  return lookups;
}

void MakeBoard(const fs::path& board) {
  for (int d = 1; d <= kDirectories; ++d) {
    const fs::path dir = board / std::to_string(d);
    fs::create_directories(dir);
    for (int f = 0; f < kFilesPerDirectory; ++f) {
      const int fd = ::open((dir / DiskName(f)).c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd >= 0) ::close(fd);
    }
  }
}

int CountHits(names::Names& names, const std::vector<Lookup>& lookups) {
  int hits = 0;
  for (const Lookup& l : lookups) hits += names::FileExists(names, l.dos_name) ? 1 : 0;
  return hits;
}

int StatHits(const std::vector<Lookup>& lookups) {
  int hits = 0;
  struct stat st {};
  for (const Lookup& l : lookups) hits += ::stat(l.host_path.c_str(), &st) == 0 ? 1 : 0;
  return hits;
}

std::size_t ReadDirectories(const fs::path& board) {
  std::size_t entries = 0;
  for (int d = 1; d <= kDirectories; ++d) {
    DIR* dir = ::opendir((board / std::to_string(d)).c_str());
    while (::readdir(dir) != nullptr) ++entries;
    ::closedir(dir);
  }
  return entries;
}

}  // namespace

int main() {
  const fs::path board = fs::temp_directory_path() / ("bench-lookup-" + std::to_string(::getpid()));
  MakeBoard(board);
  ::setenv("DOS_DRIVE_B", board.c_str(), 1);
  std::this_thread::sleep_for(std::chrono::seconds(3));  // the listings may now be kept

  names::Names names;
  const std::vector<Lookup> other_case = Lookups(board, false);
  const std::vector<Lookup> disk_case = Lookups(board, true);
  const int expected_hits = kDirectories * kLookupsPerDirectory / 2;
  if (CountHits(names, other_case) != expected_hits ||
      CountHits(names, disk_case) != expected_hits || StatHits(disk_case) != expected_hits) {
    std::fprintf(stderr, "look-ups gave the wrong answers\n");
    return 1;
  }

  auto forget_then = [&names](const std::vector<Lookup>& lookups) {
    return [&names, &lookups] {
      names.listings.ForgetDirectoryListings();
      return bench::Time([&] { CountHits(names, lookups); });
    };
  };
  auto time_stats = [](const std::vector<Lookup>& lookups) {
    return [&lookups] { return bench::Time([&] { StatHits(lookups); }); };
  };
  bench::Report("11,000 case-blind look-ups / dirs read once + 11,000 stat",
                bench::TimePairs(kPairs, forget_then(other_case),
                                 [&] {
                                   return bench::Time([&] {
                                     ReadDirectories(board);
                                     StatHits(disk_case);
                                   });
                                 }),
                1.5);
  // A miss can only be told case-blind from the directory's listing: with half of them misses
  // the floor reads the directories too. With hits alone in the disk's case no listing is
  // needed, and the floor is the stat calls.
  bench::Report("11,000 look-ups in disk case (half misses) / dirs read once + 11,000 stat",
                bench::TimePairs(kPairs, forget_then(disk_case),
                                 [&] {
                                   return bench::Time([&] {
                                     ReadDirectories(board);
                                     StatHits(disk_case);
                                   });
                                 }),
                1.2);
  std::vector<Lookup> hits;
  for (const Lookup& l : disk_case)
    if (l.dos_name.find("MISS") == std::string::npos) hits.push_back(l);
  bench::Report("5,500 hits in disk case / 5,500 stat",
                bench::TimePairs(kPairs, forget_then(hits), time_stats(hits)), 1.2);
  fs::remove_all(board);
  return 0;
}
