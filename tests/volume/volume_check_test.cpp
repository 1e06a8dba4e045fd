// The in-process reader and check of a FAT volume against mtools and fsck.fat, on images made
// at random: FAT12, FAT16 and FAT32, files under random 8.3 and long names, sizes and
// attributes, subdirectories, entries deleted and chains fragmented by writing and deleting in
// turn. The reader lists every directory entry for entry as mdir does, and the check says what
// fsck.fat says of images damaged on purpose.
#include "volume/volume_check.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/case_fold.hpp"
#include "fat_image.hpp"
#include "program_runner.hpp"
#include "volume/boot_sector.hpp"
#include "volume/copy_check.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using volume::BootSector;
using volume::DirectoryEntry;
using volume::VolumeCheck;

// mtools with long names made where a name is no 8.3 one.
testing_support::RunResult Mtools(const std::string& tool, const fs::path& image,
                                  std::vector<std::string> args) {
  // The arguments are put in front of the caller's, giving `env MTOOLS_NO_VFAT=0 <tool> -i <image>
  // ...`. The setting has to come before the tool's name, or env would not take it as a variable.
  args.insert(args.begin(), {"MTOOLS_NO_VFAT=0", fat_testing::Tool(tool), "-i", image.string()});
  return fat_testing::RunTool("env", args);
}

// One FAT type to try. The name also goes into the image's file name, so images of different kinds
// can lie in one directory.
struct Kind {
  const char* name;
  int kilobytes;
  std::vector<std::string> options;
};

// One sector per cluster gives the 40,000 KB image over 78,000 clusters, more than the 65,524 at
// which FAT16 ends. Two sectors per cluster would leave about half as many, too few for a FAT32
// volume.
const Kind kKinds[] = {
    {"FAT12", 1440, {"-F", "12"}},
    {"FAT16", 32 * 1024, {"-F", "16"}},
    {"FAT32", 40000, {"-F", "32", "-s", "1"}},
};

// Fills a fresh image with what an operator's tools leave on a disk over time.
class RandomImage {
 public:
  // The seed starts the generator behind every random choice here, and with the kind it names the
  // image, so several images can share a work directory.
  RandomImage(const fs::path& work, const Kind& kind, unsigned seed)
      : work_(work),
        image_(work / (std::string(kind.name) + "-" + std::to_string(seed) + ".img")),
        random_(seed) {
    fat_testing::MakeImage(image_, kind.kilobytes, kind.options);
    // The root has to be listed before the first MakeDirectory, which draws a parent from this
    // list and needs at least one entry.
    directories_ = {"::"};
    for (int i = 0; i < 4; ++i) MakeDirectory();
    for (int i = 0; i < 80; ++i) Step();
    // Two files of several clusters in the root, for the damage done on purpose.
    Put("::/BIGA.DAT", 40000);
    // BIGB is kept shorter than BIGA: the cross-linked case subtracts the length of BIGB's chain
    // from that of BIGA's.
    Put("::/BIGB.DAT", 30000);
    // BIGDIR stays empty. The damage cases make its first cluster point to itself, and the copy
    // check uses it as a path that is a directory.
    EXPECT_EQ(Mtools("mmd", image_, {"::/BIGDIR"}).exit_code, 0);
  }
  const fs::path& path() const { return image_; }

 private:
  // Gives 0 to n - 1. `n` must not be 0, because n - 1 would wrap round to the largest size and
  // the result would be no valid index.
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  std::string Letters(std::string_view from, std::size_t least, std::size_t most) {
    std::string text;
    // Both ends are included: least 1 and most 8 give 1 + Below(8), which is 1 to 8 characters.
    const std::size_t size = least + Below(most - least + 1);
    while (text.size() < size) text += from[Below(from.size())];
    return text;
  }

  std::string ShortForm() {
    std::string name = Letters("ABCDEFGHIJKMNOPQRTUVWXYZ0123456789_-", 1, 8);
    // One name in four has no extension, so the empty extension column is met as well.
    if (Below(4) != 0) name += "." + Letters("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 1, 3);
    // Small letters in a name that otherwise fits 8.3 are what the case bits read by Shown are
    // for.
    if (Below(5) == 0) std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    return name;
  }

  std::string LongForm() {
    // The fixed `x` and `z` keep blanks and dots away from the ends, where they may be dropped
    // from a name. The whole is 9 to 42 characters long.
    const std::string inner =
        Letters("abcdefghijkmnopqrtuvwxyz ABCDEFGHIJKMNOPQRTUVWXYZ0123456789-_+.", 7, 40);
    return "x" + inner + "z";
  }

  // Draws again while a name begins with "sub" or "big" in any case, so that a random file cannot
  // take the name of a numbered directory or overwrite BIGA.DAT, which the damage cases rely on.
  // Other names may come up twice.
  std::string FreshName() {
    for (;;) {
      const std::string name = Below(2) == 0 ? ShortForm() : LongForm();
      if (!base::EqualFolded(name.substr(0, 3), "sub") &&
          !base::EqualFolded(name.substr(0, 3), "big"))
        return name;
    }
  }

  // The parent may be a directory made earlier, so directories can nest. The number is the list's
  // current size, which grows with each success, so no two share a name: `SUB1`, then perhaps `sub
  // Long Folder 2`.
  void MakeDirectory() {
    const std::string parent = directories_[Below(directories_.size())];
    const std::string name = Below(2) == 0
                                 ? "SUB" + std::to_string(directories_.size())
                                 : "sub Long Folder " + std::to_string(directories_.size());
    const std::string path = parent + "/" + name;
    ASSERT_EQ(Mtools("mmd", image_, {path}).exit_code, 0);
    directories_.push_back(path);
  }

  // Writes random bytes to a file on the host and lets mcopy bring it in; `-D o` overwrites a file
  // of the same name without asking. A path written twice is then listed twice in files_.
  void Put(const std::string& path, std::size_t size) {
    const fs::path staged = work_ / "staged";
    // The stream is a temporary, closed at the end of this statement, so the bytes are all in the
    // file before mcopy reads it.
    std::ofstream(staged, std::ios::binary)
        << fat_testing::Bytes(size, static_cast<unsigned>(random_()));
    const auto put = Mtools("mcopy", image_, {"-D", "o", staged.string(), path});
    ASSERT_EQ(put.exit_code, 0) << path << ": " << put.err;
    files_.push_back(path);
  }

  // Out of ten steps about six write, three delete and one changes an attribute. With no file
  // listed the step always writes, since the other two need one to pick. Deleting between writes
  // leaves the gaps that later files are broken up over.
  void Step() {
    const std::size_t what = Below(10);
    if (what < 6 || files_.empty()) {
      // The sizes cover an empty file, one of at most 600 bytes, an exact multiple of 512 up to
      // 4,096, and files up to 9,000 and 70,000 bytes. Empty files and exact multiples are where a
      // chain's length is easily miscounted by one.
      const std::size_t sizes[] = {0, 1 + Below(600), 512 * (1 + Below(8)), 1 + Below(9000),
                                   1 + Below(70000)};
      Put(directories_[Below(directories_.size())] + "/" + FreshName(), sizes[Below(5)]);
    } else if (what < 9) {
      const std::size_t at = Below(files_.size());
      Mtools("mdel", image_, {files_[at]});  // a name written twice is gone already: no matter
      files_.erase(files_.begin() + static_cast<long>(at));
    } else {
      const char* flags[] = {"+h", "+s", "+r", "-a"};
      // The result is not looked at, because a path listed twice may already have been deleted.
      Mtools("mattrib", image_, {flags[Below(4)], files_[Below(files_.size())]});
    }
  }

  fs::path work_;
  fs::path image_;
  std::mt19937 random_;
  std::vector<std::string> directories_;
  std::vector<std::string> files_;
};

// Reads the sector by position, so the descriptor's offset is left alone. After a short read the
// rest of the sector stays zero and the test has already failed.
BootSector BootOf(int fd) {
  unsigned char sector[512] = {};
  EXPECT_EQ(::pread(fd, sector, sizeof sector, 0), 512);
  return volume::ParseBootSector(sector);
}

// The check comes back by value and is used after the descriptor is closed: its tree and table are
// what the listing and chain helpers work on.
VolumeCheck CheckImage(const fs::path& image) {
  const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  const BootSector boot = BootOf(fd);
  EXPECT_TRUE(boot.fat) << boot.problem;
  VolumeCheck check = volume::CheckVolume(fd, boot);
  ::close(fd);
  return check;
}

// One entry as mdir shows it: short name in its two columns (small letters where the case
// bits say so), size or <DIR>, date, time and long name.
std::string Shown(const DirectoryEntry& entry) {
  // Without a dot, find gives npos and substr takes the whole name as the base, leaving the
  // extension empty.
  const auto dot = entry.short_name.find('.');
  std::string base = entry.short_name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : entry.short_name.substr(dot + 1);
  // Bit 0x08 stands for a base in small letters and 0x10 for such an extension, each on its own:
  // GAME.ZIP with 0x08 alone is shown as `game|ZIP`.
  if ((entry.case_bits & 0x08) != 0)
    std::transform(base.begin(), base.end(), base.begin(), ::tolower);
  if ((entry.case_bits & 0x10) != 0)
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
  // A FAT date holds the years since 1980 in its top 7 bits, then 4 bits of month and 5 of day; a
  // time holds 5 bits of hour and 6 of minutes above the seconds. So date 0x5921 and time 0x6C40
  // give `2024-09-01 13:34`. Seconds are left out of the comparison.
  char when[40];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %d:%02d", 1980 + (entry.date >> 9),
                entry.date >> 5 & 15, entry.date & 31, entry.time >> 11, entry.time >> 5 & 63);
  // Without a long name the line ends in `|`. The listing test counts long names by that last
  // character, so the long name has to stay the last field.
  return base + "|" + extension + "|" + (entry.directory() ? "<DIR>" : std::to_string(entry.size)) +
         "|" + when + "|" + entry.long_name;
}

// Takes `count` words off the front of `rest`, with `|` after the first and blanks between the
// others: `512  2024-09-01  13:34` becomes `512|2024-09-01 13:34`, the form Shown writes. Runs of
// blanks are skipped, so column padding does not matter, and `rest` is left just behind the last
// word.
std::string Words(int count, std::string_view& rest) {
  std::string words;
  for (int i = 0; i < count; ++i) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const auto end = std::min(rest.find(' '), rest.size());
    words += (i == 0 ? "" : i == 1 ? "|" : " ") + std::string(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  return words;
}

using Listing = std::map<std::string, std::vector<std::string>>;

// Every directory of "mdir -/ -a" with its entries, "." and ".." left out.
Listing MdirListing(const fs::path& image) {
  // `-/` goes down into subdirectories and `-a` shows hidden files too, which the random steps
  // make with `+h`.
  const auto listed = Mtools("mdir", image, {"-/", "-a", "::"});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  Listing listing;
  std::string directory;
  std::string_view text = listed.out;
  while (!text.empty()) {
    const auto end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // The last line may lack its newline; the lesser of the two sizes keeps remove_prefix within
    // the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    // The heading is 17 characters long, so the rest of the line is the path without its leading
    // slash, and empty for the root.
    if (line.rfind("Directory for ::/", 0) == 0) {
      directory = std::string(line.substr(17));
      // Naming the key is enough to create it, so a directory without entries, such as BIGDIR, is
      // compared too.
      listing[directory];
      continue;
    }
    // An entry has its base in columns 0 to 7, a blank in column 8 and its extension in columns 9
    // to 11. Lines of another shape, such as headings and totals, are passed over.
    if (line.size() < 13 || line[0] == ' ' || line[8] != ' ' || line.rfind("Total", 0) == 0)
      continue;
    std::string base(line.substr(0, 8)), extension(line.substr(9, 3));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    while (!extension.empty() && extension.back() == ' ') extension.pop_back();
    if (base == "." || base == "..") continue;
    std::string_view rest = line.substr(12);
    const std::string fields = Words(3, rest);
    // A long name follows the time after two blanks. Only those two are taken off, so blanks
    // inside the name are kept.
    const std::string long_name = rest.rfind("  ", 0) == 0 ? std::string(rest.substr(2)) : "";
    listing[directory].push_back(base + "|" + extension + "|" + fields + "|" + long_name);
  }
  return listing;
}

Listing ReaderListing(const VolumeCheck& check) {
  Listing listing;
  for (const auto& directory : check.tree.directories()) {
    // As in MdirListing, the key is made before any entry is added, so an empty directory appears
    // on both sides.
    auto& entries = listing[directory.path];
    for (const DirectoryEntry& entry : directory.entries)
      if (!entry.dot()) entries.push_back(Shown(entry));
  }
  return listing;
}

bool Fragmented(const VolumeCheck& check) {
  for (const auto& directory : check.tree.directories())
    for (const DirectoryEntry& entry : directory.entries) {
      // A chain is in one piece when each cluster is the one before plus 1: 5, 6, 7 is whole, 5,
      // 6, 9 is not. Chains of no cluster or one cannot count.
      const auto chain = volume::ChainOf(check.table, entry.first_cluster);
      for (std::size_t i = 1; i < chain.size(); ++i)
        if (chain[i] != chain[i - 1] + 1) return true;
    }
  return false;
}

// fsck.fat has to find the image clean first. Only then does a complaint of the check mean a false
// alarm, and a difference from mdir's listing a misread directory.
TEST(VolumeCheck, ListsEveryDirectoryAsMdirDoesAndFindsNothingWhereFsckFindsNothing) {
  if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  for (const Kind& kind : kKinds)
    for (const unsigned seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(kind.name) + " seed " + std::to_string(seed));
      const RandomImage made(dir.path(), kind, seed);
      const VolumeCheck check = CheckImage(made.path());
      std::string report;
      ASSERT_TRUE(fat_testing::CleanImage(made.path(), &report)) << report;
      EXPECT_TRUE(check.consistent()) << check.Summary();
      const Listing theirs = MdirListing(made.path());
      const Listing ours = ReaderListing(check);
      EXPECT_EQ(ours, theirs);
      // The images hold what the reader must get right, or the agreement says little.
      std::size_t entries = 0, long_names = 0, below = 0;
      for (const auto& [path, lines] : theirs) {
        entries += lines.size();
        // The root's path is empty, so this counts only entries inside subdirectories.
        below += path.empty() ? 0 : lines.size();
        for (const std::string& line : lines) long_names += line.back() != '|';
      }
      EXPECT_GE(theirs.size(), 5u);
      EXPECT_GE(entries, 20u);
      EXPECT_GE(long_names, 5u);
      EXPECT_GE(below, 5u);
      // Were every file in one piece, a reader that took clusters in a row without following the
      // FAT would pass unnoticed.
      EXPECT_TRUE(Fragmented(check));
    }
}

// An image's bytes, changed in place as damage would change them.
class Damage {
 public:
  // The check is made from the image while it is still whole and is not renewed. Chain, Free and
  // last therefore answer from before the damage, even after a Set.
  explicit Damage(const fs::path& image) : image_(image), check_(CheckImage(image)) {
    std::ifstream in(image, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
    boot_ = volume::ParseBootSector(
        std::span(reinterpret_cast<const unsigned char*>(bytes_.data()), 512));
  }
  // The changes exist only in memory until the object goes away. An image must not be checked
  // before that, which is why the test makes its Damage in a block of its own.
  ~Damage() { std::ofstream(image_, std::ios::binary | std::ios::trunc) << bytes_; }
  // A copy would write the image a second time when it goes away, perhaps over later changes.
  Damage(const Damage&) = delete;
  Damage& operator=(const Damage&) = delete;

  // The clusters of the root's file `name`.
  std::vector<std::uint32_t> Chain(const std::string& name) const {
    // The first directory of the tree is the root, the only one searched.
    for (const DirectoryEntry& entry : check_.tree.directories().front().entries)
      if (entry.short_name == name) return volume::ChainOf(check_.table, entry.first_cluster);
    ADD_FAILURE() << name << " is not in the root";
    return {};
  }
  // Sets the entry of `cluster` in every FAT copy, or in copy `only` alone.
  void Set(std::uint32_t cluster, std::uint32_t value, int only = -1) {
    // Copies are counted from 0 here, while the check's messages count from 1: `only` = 1 is "copy
    // 2".
    for (std::uint32_t copy = 0; copy < boot_.fat_count; ++copy)
      if (only < 0 || copy == static_cast<std::uint32_t>(only)) SetIn(copy, cluster, value);
  }
  // The FAT copies lie one behind another from fat_offset on, fat_bytes each.
  void ZeroCopy(std::uint32_t copy) {
    std::fill_n(bytes_.begin() + static_cast<long>(boot_.fat_offset + copy * boot_.fat_bytes),
                boot_.fat_bytes, '\0');
  }
  std::uint32_t End() const {
    // These are the largest end marks of 12, 16 and 28 bits; a FAT32 entry uses only its lower 28.
    return boot_.type == volume::FatType::kFat12   ? 0xFFF
           : boot_.type == volume::FatType::kFat16 ? 0xFFFF
                                                   : 0x0FFFFFFF;
  }
  std::uint32_t last() const { return check_.table.last(); }
  bool Free(std::uint32_t cluster) const { return check_.table.Next(cluster) == 0; }

 private:
  void SetIn(std::uint32_t copy, std::uint32_t cluster, std::uint32_t value) {
    char* fat = bytes_.data() + boot_.fat_offset + copy * boot_.fat_bytes;
    auto* at = reinterpret_cast<unsigned char*>(fat);
    if (boot_.type == volume::FatType::kFat12) {
      // Two 12-bit entries share three bytes, so half of the middle byte has to be kept for the
      // neighbour. With value 0xABC, cluster 4 sets byte 6 to 0xBC and the low half of byte 7 to
      // 0xA; cluster 5 sets the high half of byte 7 to 0xC and byte 8 to 0xAB.
      unsigned char* pair = at + cluster * 3 / 2;
      if ((cluster & 1) != 0) {
        pair[0] = static_cast<unsigned char>((pair[0] & 0x0F) | (value << 4 & 0xF0));
        pair[1] = static_cast<unsigned char>(value >> 4);
      } else {
        pair[0] = static_cast<unsigned char>(value);
        pair[1] = static_cast<unsigned char>((pair[1] & 0xF0) | (value >> 8 & 0x0F));
      }
    } else {
      // FAT16 and FAT32 entries are whole bytes with the lowest first, so they are written byte by
      // byte, whatever the host's own order.
      const std::size_t width = boot_.type == volume::FatType::kFat16 ? 2 : 4;
      for (std::size_t i = 0; i < width; ++i)
        at[cluster * width + i] = static_cast<unsigned char>(value >> (8 * i));
    }
  }

  fs::path image_;
  VolumeCheck check_;
  std::string bytes_;
  BootSector boot_;
};

// One kind of damage and the words by which each side has to report it, so that a case cannot pass
// on a complaint about something else.
struct DamageCase {
  const char* name;
  std::function<void(Damage&)> make;
  const char* fsck_says;   // a phrase of fsck.fat -n's report
  const char* check_says;  // a phrase of the check's
};

const DamageCase kDamage[] = {
    {"second FAT copy zeroed", [](Damage& d) { d.ZeroCopy(1); }, "FATs differ",
     "copy 2 of its FAT differs from the first"},
    {"first FAT copy zeroed", [](Damage& d) { d.ZeroCopy(0); }, "FATs differ",
     "its first FAT does not begin with the media byte"},
    {"one entry differs between the copies", [](Damage& d) { d.Set(d.Chain("BIGA.DAT")[1], 0, 1); },
     "FATs differ", "copy 2 of its FAT differs from the first"},
    // BIGA's chain runs on into BIGB's, as long as its size needs.
    {"a cross-linked pair",
     [](Damage& d) {
       const auto a = d.Chain("BIGA.DAT"), b = d.Chain("BIGB.DAT");
       // BIGA keeps its length, so the sharing is what shows. With 512-byte clusters the chains
       // have 79 and 59 clusters: entry 20 of BIGA is led to BIGB's second cluster, and 21 + 58
       // makes 79 again.
       d.Set(a[a.size() - b.size()], b[1]);
     },
     "share clusters", "/BIGA.DAT and /BIGB.DAT share clusters"},
    {"a chain cut short", [](Damage& d) { d.Set(d.Chain("BIGA.DAT")[2], d.End()); },
     "cluster chain length is", "/BIGA.DAT is 40000 bytes, its cluster chain"},
    {"a chain longer than its size",
     [](Damage& d) {
       const std::uint32_t tail = d.Chain("BIGB.DAT").back();
       for (std::uint32_t free = d.last(); free > 2; --free)
         if (d.Free(free)) {
           // The chain grows by exactly one cluster, which is ended properly, so its length is the
           // only thing wrong with it.
           d.Set(tail, free);
           d.Set(free, d.End());
           return;
         }
     },
     "cluster chain length is > ", "/BIGB.DAT is 30000 bytes, its cluster chain"},
    {"a free cluster inside a chain", [](Damage& d) { d.Set(d.Chain("BIGA.DAT")[2], 0); },
     "Contains a free cluster", "/BIGA.DAT contains a free cluster"},
    {"a chain leading outside the disk",
     [](Damage& d) { d.Set(d.Chain("BIGB.DAT")[1], d.last() + 3); }, "out of range",
     "/BIGB.DAT points outside the disk"},
    {"a chain that loops",
     [](Damage& d) { d.Set(d.Chain("BIGA.DAT").back(), d.Chain("BIGA.DAT")[2]); },
     "Circular cluster chain", "/BIGA.DAT has a chain that loops"},
    {"a directory's chain that loops",
     [](Damage& d) { d.Set(d.Chain("BIGDIR")[0], d.Chain("BIGDIR")[0]); }, "Circular cluster chain",
     "/BIGDIR has a chain that loops"},
    {"lost clusters",
     [](Damage& d) {
       std::vector<std::uint32_t> lost;
       for (std::uint32_t free = d.last(); free > 2 && lost.size() < 3; --free)
         if (d.Free(free)) lost.push_back(free);
       // Two chains that no entry points to, one of two clusters and one of a single cluster, so
       // the count of 3 is of clusters and not of chains.
       d.Set(lost[0], lost[1]);
       d.Set(lost[1], d.End());
       d.Set(lost[2], d.End());
     },
     "Reclaimed 3 unused clusters", "3 clusters are taken, but no file or directory holds them"},
};

TEST(VolumeCheck, FindsTheDamageFsckFinds) {
  if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  for (const Kind& kind : kKinds) {
    const RandomImage made(dir.path(), kind, 7);
    const fs::path whole = dir.path() / "whole.img";
    // The untouched image is kept aside and put back before each case. Otherwise the damage of one
    // case would still be there in the next.
    fs::copy_file(made.path(), whole, fs::copy_options::overwrite_existing);
    for (const DamageCase& c : kDamage) {
      SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
      fs::copy_file(whole, made.path(), fs::copy_options::overwrite_existing);
      {
        Damage damage(made.path());
        c.make(damage);
      }
      std::string report;
      // fsck.fat has to refuse the image as well, with its own phrase. This shows that the damage
      // really reached the disk and is of the kind meant.
      EXPECT_FALSE(fat_testing::CleanImage(made.path(), &report));
      EXPECT_NE(report.find(c.fsck_says), std::string::npos) << report;
      const VolumeCheck check = CheckImage(made.path());
      EXPECT_EQ(check.result, VolumeCheck::Result::kDamaged);
      EXPECT_NE(check.Summary().find(c.check_says), std::string::npos) << check.Summary();
    }
  }
}

// A copy checked on the disk against its source: whole, or what is not, with the first byte
// that differs counted across the runs of clusters read one after another.
TEST(VolumeCheck, TellsACopyFromItsSource) {
  if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const RandomImage made(dir.path(), kind, 11);
    // More than one read's 64 KiB, in runs of clusters that follow one another.
    const std::string bytes = fat_testing::Bytes(140000, 4);
    // The file goes onto a volume already broken up by the random steps, so its chain may run in
    // several pieces.
    fat_testing::PutOnImage(made.path(), "::/BIGC.DAT", bytes);
    const fs::path source = dir.path() / "source";
    std::ofstream(source, std::ios::binary) << bytes;
    const int source_fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(source_fd, 0);
    std::vector<std::uint32_t> chain;
    std::uint64_t changed_at = 0;
    {
      const int fd = ::open(made.path().c_str(), O_RDWR | O_CLOEXEC);
      const BootSector boot = BootOf(fd);
      // A path is found whatever its case. A wrong size, a directory and a missing file all give
      // kNotThere, so the problem text is what tells them apart.
      const struct {
        const char* path;
        std::uint64_t size;
        volume::CopyCheck::Result result;
        std::string problem;
      } cases[] = {
          {"BIGC.DAT", 140000, volume::CopyCheck::Result::kWhole, ""},
          {"bigc.dat", 140000, volume::CopyCheck::Result::kWhole, ""},
          {"BIGC.DAT", 139999, volume::CopyCheck::Result::kNotThere,
           "/BIGC.DAT is 140000 bytes, the file copied 139999"},
          {"BIGDIR", 0, volume::CopyCheck::Result::kNotThere, "/BIGDIR is a directory"},
          {"BIGDIR/BIGC.DAT", 140000, volume::CopyCheck::Result::kNotThere,
           "/BIGDIR/BIGC.DAT is not there"},
      };
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.size));
        const volume::CopyCheck check = volume::CheckCopy(fd, boot, c.path, source_fd, c.size);
        EXPECT_EQ(check.result, c.result);
        EXPECT_EQ(check.problem, c.problem);
      }
      // One byte changed in the chain's last run but one.
      const VolumeCheck before = volume::CheckVolume(fd, boot);
      for (const DirectoryEntry& entry : before.tree.directories().front().entries)
        if (entry.short_name == "BIGC.DAT")
          chain = volume::ChainOf(before.table, entry.first_cluster);
      // With three clusters or more, the one before the last is not the first, so the changed byte
      // lies past the file's first cluster.
      ASSERT_GE(chain.size(), 3u);
      const std::size_t k = chain.size() - 2;
      // This is the position in the file, not on the disk. With 512-byte clusters 140,000 bytes
      // take 274, so k is 272 and the byte 272 * 512 + 7 = 139,271, well beyond the first 64 KiB.
      changed_at = k * boot.cluster_bytes + 7;
      // An exclusive or with a value other than 0 changes the byte whatever it was, so the copy
      // surely differs there.
      const char flipped = static_cast<char>(bytes[changed_at] ^ 0x5A);
      ASSERT_EQ(
          ::pwrite(fd, &flipped, 1, static_cast<off_t>(volume::ClusterOffset(boot, chain[k]) + 7)),
          1);
      const volume::CopyCheck check = volume::CheckCopy(fd, boot, "BIGC.DAT", source_fd, 140000);
      EXPECT_EQ(check.result, volume::CopyCheck::Result::kNotThere);
      // The byte named has to be counted from the file's start, although it was written at its
      // cluster's place on the disk. A count begun anew with each read or run of clusters would
      // give a smaller number.
      EXPECT_EQ(check.problem,
                "/BIGC.DAT: the copy's bytes differ from the file copied, from byte " +
                    std::to_string(changed_at));
      ::close(fd);
    }
    ::close(source_fd);
  }
}

}  // namespace
