// The listing read in-process against mdir's own, on images made at random with fixed seeds:
// FAT12, FAT16 and FAT32; files and directories made, deleted and given attributes by mtools,
// under short and long names, chains fragmented by writing and deleting in turn; then short
// names rewritten in place with bytes of the whole range (every byte from 0x01 to 0xFF is
// used), case bits and attributes set at random, which also leaves long names whose checksum
// no longer matches. Both listings must agree to the last name, size, kind, label and free
// byte; a difference names the seed that made it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fat_image.hpp"
#include "volume/fat_volume.hpp"
#include "volume/listing_read.hpp"
#include "volume/volume_listing.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

struct Kind {
  const char* name;
  int kilobytes;
  std::vector<std::string> options;
};

const Kind kKinds[] = {
    {"FAT12", 1440, {"-F", "12"}},
    {"FAT16", 16 * 1024, {"-F", "16"}},
    {"FAT32", 34000, {"-F", "32", "-s", "1"}},
};

testing_support::RunResult Mtools(const std::string& tool, const fs::path& image,
                                  std::vector<std::string> args) {
  args.insert(args.begin(), {"MTOOLS_NO_VFAT=0", fat_testing::Tool(tool), "-i", image.string()});
  return fat_testing::RunTool("env", args);
}

// A fresh image filled through mtools, then its short names rewritten in place.
class RandomVolume {
 public:
  RandomVolume(const fs::path& work, const Kind& kind, unsigned seed, std::set<int>& bytes_used)
      : work_(work), image_(work / "random.img"), random_(seed), bytes_used_(bytes_used) {
    fs::remove(image_);
    fat_testing::MakeImage(image_, kind.kilobytes, kind.options);
    if (Below(2) == 0) Mtools("mlabel", image_, {"::BOARD " + std::to_string(seed)});
    directories_ = {"::"};
    for (int i = 0; i < 5; ++i) MakeDirectory();
    for (int i = 0; i < 60; ++i) Step();
    Rewrite();
  }
  const fs::path& path() const { return image_; }

 private:
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  // Every file and directory is first made under a name of its own ("PAT00042.DAT", with a
  // long name beside it half the time), so that its entry can be found in the image's bytes.
  std::string Marked(const std::string& extension, bool directory) {
    char name[16];
    std::snprintf(name, sizeof name, "PAT%05u", static_cast<unsigned>(marks_.size()));
    const bool long_name = Below(2) == 0;
    marks_.push_back({std::string(name) + extension, long_name, directory});
    return !long_name ? std::string(name) + "." + extension
                      : "pat" + std::string(name + 3) + " long name " +
                            std::to_string(Below(1000)) + "." + extension;
  }

  // Where the entry of mark `mark` begins in `bytes`; npos when it is not there. A long name's
  // entry follows the part holding its first 13 characters ("pat00042 long").
  static std::size_t EntryAt(const std::string& bytes, const std::string& mark, bool long_name) {
    if (!long_name) return bytes.find(mark);
    const std::string first = "pat" + mark.substr(3, 5) + " lon";
    std::string part_start;  // its characters 1 to 5, in UTF-16
    for (std::size_t i = 0; i < 5; ++i) part_start += std::string{first[i], '\0'};
    for (std::size_t at = bytes.find(part_start); at != std::string::npos;
         at = bytes.find(part_start, at + 1)) {
      const std::size_t part = at - 1;
      if (part % 32 != 0 || (bytes[part] & 0x3F) != 1 || bytes[part + 11] != 0x0F) continue;
      bool same = true;
      for (std::size_t i = 5; i < 11; ++i)
        same = same && bytes[part + 14 + (i - 5) * 2] == first[i];
      if (same) return part + 32;
    }
    return std::string::npos;
  }

  void MakeDirectory() {
    const std::string path = directories_[Below(directories_.size())] + "/" + Marked("DIR", true);
    if (Mtools("mmd", image_, {path}).exit_code == 0) directories_.push_back(path);
  }

  void Put(const std::string& path, std::size_t size) {
    const fs::path staged = work_ / "staged";
    std::ofstream(staged, std::ios::binary)
        << fat_testing::Bytes(size, static_cast<unsigned>(Below(1000)));
    ASSERT_EQ(Mtools("mcopy", image_, {"-D", "o", staged.string(), path}).exit_code, 0) << path;
    files_.push_back(path);
  }

  void Step() {
    const std::size_t what = Below(10);
    if (what < 6 || files_.empty()) {
      const std::size_t sizes[] = {0, 1 + Below(600), 512 * (1 + Below(8)), 1 + Below(40000)};
      const std::size_t size = sizes[Below(4)];
      Put(directories_[Below(directories_.size())] + "/" + Marked("DAT", false), size);
    } else if (what < 8) {
      const std::size_t at = Below(files_.size());
      Mtools("mdel", image_, {files_[at]});
      files_.erase(files_.begin() + static_cast<long>(at));
    } else {
      const char* flags[] = {"+h", "+s", "+r", "-a"};
      const std::vector<std::string>& of = Below(3) == 0 ? directories_ : files_;
      if (of.size() > 1) Mtools("mattrib", image_, {flags[Below(4)], of[1 + Below(of.size() - 1)]});
    }
  }

  // The next byte for a name's byte `position`, going through the whole range in turn; the
  // first byte leaves out what would mark the entry deleted or make it a dot entry, and the
  // blank of a name that is none (mdir shows no name for it, and the reader leaves it out).
  unsigned char NextByte(std::size_t position) {
    const bool first = position == 0;
    for (;;) {
      next_byte_ = next_byte_ % 255 + 1;
      const auto byte = static_cast<unsigned char>(next_byte_);
      if (first && (byte == 0xE5 || byte == '.' || byte == ' ')) continue;
      return byte;
    }
  }

  void Rewrite() {
    std::ifstream in(image_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // From the first byte no image has used yet, so that every one comes in turn.
    next_byte_ = 0;
    while (next_byte_ < 255 && bytes_used_.count(next_byte_ + 1) != 0) ++next_byte_;
    for (const Mark& mark : marks_) {
      // Some names stay as mtools wrote them; so do the directories' (mdir's header names a
      // directory in a form of its own, which the reading of its output does not take back).
      if (Below(3) == 0 || mark.directory) continue;
      const std::size_t at = EntryAt(bytes, mark.stored, mark.long_name);
      if (at == std::string::npos) continue;  // deleted, or never made
      for (std::size_t k = 0; k < 11; ++k) {
        if (Below(3) != 0) continue;
        const unsigned char byte = NextByte(k);
        bytes[at + k] = static_cast<char>(byte);
        bytes_used_.insert(byte);
      }
      bytes[at + 12] = static_cast<char>(Below(4) << 3);  // the case bits
      if (Below(4) == 0) bytes[at + 11] = static_cast<char>((bytes[at + 11] & 0x10) | Below(8));
    }
    std::ofstream(image_, std::ios::binary | std::ios::trunc) << bytes;
  }

  fs::path work_;
  fs::path image_;
  std::mt19937 random_;
  std::set<int>& bytes_used_;
  std::vector<std::string> directories_;
  std::vector<std::string> files_;
  struct Mark {
    std::string stored;  // the eleven bytes of its short name as made, "PAT00042DAT"
    bool long_name;      // made under a long name (its short name is then mtools' own)
    bool directory;
  };
  std::vector<Mark> marks_;
  int next_byte_ = 0;
};

// "mdir -/ -a" as the programs run it (mtools_runner.cpp), but where the locale is UTF-8: in the
// C locale mdir gives the code page's characters in ASCII look-alikes ("3/4" for one byte).
// std::nullopt where mdir itself dies of a signal: the rewritten names make it crash on some
// images (a fault of its own, which no listing can be held against).
std::optional<std::string> MdirInUtf8(const fs::path& image) {
  const auto run = fat_testing::RunTool(
      "env",
      {"LC_ALL=C.UTF-8", "MTOOLS_LOWER_CASE=0", "MTOOLS_DOTTED_DIR=0",
       "MTOOLS_TWENTY_FOUR_HOUR_CLOCK=1", "MTOOLS_DATE_STRING=yyyy-mm-dd", "MTOOLS_NO_VFAT=1",
       fat_testing::Tool("mdir"), "-i", image.string(), "-/", "-a", "::"});
  if (run.exit_code == -1) return std::nullopt;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

// A listing in lines, one a directory or entry, for a difference to be shown where it is.
std::vector<std::string> Lines(const volume::VolumeListing& listing) {
  std::vector<std::string> lines = {"label [" + listing.label() + "]",
                                    "free " + std::to_string(listing.free_bytes())};
  for (const volume::VolumeDirectory& directory : listing.directories()) {
    lines.push_back("directory [" + directory.path + "]");
    for (const volume::VolumeEntry& entry : directory.entries)
      lines.push_back("  [" + entry.name + "] [" + entry.long_name + "] " +
                      (entry.directory ? "<DIR>" : std::to_string(entry.size)));
  }
  return lines;
}

std::string FirstDifference(const std::vector<std::string>& ours,
                            const std::vector<std::string>& theirs) {
  const auto [a, b] = std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end());
  std::ostringstream out;
  out << "at line " << (a - ours.begin()) << ": read in-process \""
      << (a == ours.end() ? "(end)" : *a) << "\", mdir \"" << (b == theirs.end() ? "(end)" : *b)
      << "\"";
  return out.str();
}

TEST(ListingRead, GivesWhatMdirListsOnRandomImages) {
  if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  std::set<int> bytes_used;
  std::size_t entries = 0, long_names = 0, below_root = 0, odd_names = 0, labels = 0;
  std::size_t compared = 0;
  for (const Kind& kind : kKinds)
    for (unsigned seed = 1; seed <= 6; ++seed) {
      const std::string made_by = std::string(kind.name) + ", seed " + std::to_string(seed);
      SCOPED_TRACE(made_by);
      const RandomVolume made(dir.path(), kind, seed, bytes_used);
      volume::FatVolume volume(made.path().string());
      ASSERT_TRUE(volume.ok()) << volume.problem();
      volume::VolumeListing ours, theirs;
      std::string problem;
      ASSERT_EQ(volume::ReadListing(volume.fd(), volume.boot(), ours, problem),
                volume::ListingRead::kRead)
          << problem;
      const std::optional<std::string> listed = MdirInUtf8(made.path());
      if (!listed) {
        std::cout << made_by << ": mdir crashed, the image is not compared\n";
        continue;
      }
      ++compared;
      ASSERT_TRUE(theirs.Parse(*listed, problem)) << problem;
      const std::vector<std::string> a = Lines(ours), b = Lines(theirs);
      EXPECT_EQ(a, b) << made_by << ": " << FirstDifference(a, b);
      labels += ours.label().empty() ? 0 : 1;
      for (const volume::VolumeDirectory& directory : theirs.directories())
        for (const volume::VolumeEntry& entry : directory.entries) {
          ++entries;
          long_names += entry.long_name.empty() ? 0 : 1;
          below_root += directory.path.empty() ? 0 : 1;
          odd_names += entry.name.rfind("PAT", 0) == 0 ? 0 : 1;
        }
    }
  // The images hold what the reader must get right, or the agreement says little.
  for (int byte = 1; byte <= 0xFF; ++byte) EXPECT_TRUE(bytes_used.count(byte)) << byte;
  EXPECT_GE(compared, 15u);
  EXPECT_GE(entries, 300u);
  EXPECT_GE(long_names, 50u);
  EXPECT_GE(below_root, 100u);
  EXPECT_GE(odd_names, 100u);
  EXPECT_GE(labels, 3u);
}

}  // namespace
