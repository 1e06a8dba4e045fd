// Telling a FAT volume from its boot sector: the kinds of FAT, and everything that is not one,
// each with a reason that names it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fat_image.hpp"
#include "volume/fat_volume.hpp"
#include "volume/root_directory.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using volume::FatType;
using volume::FatVolume;
using volume::VolumeKind;

// Each test gets a fixture object of its own from gtest, and with it a dir_ of its own, so no
// image outlives its test or meets another's.
class VolumeProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp keeps the test body from running, so a machine without the FAT tools
    // reports its reason instead of failures. An empty string means the tools are there.
    if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
  }
  TempDir dir_;
};

// One image to make and the kind expected of it: kilobytes and options go to MakeImage as they
// stand, and what also names the image file, so it must be unique within a test.
struct FatCase {
  const char* what;
  int kilobytes;
  std::vector<std::string> options;
  FatType type;
};

TEST_F(VolumeProbe, TellsEachKindOfFatByItsClusters) {
  const FatCase cases[] = {
      {"floppy", 1440, {}, FatType::kFat12},
      {"fat16", 16384, {"-F", "16"}, FatType::kFat16},
      {"fat32", 40000, {"-F", "32", "-s", "1"}, FatType::kFat32},
  };
  for (const FatCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path image = dir_ / (std::string(c.what) + ".img");
    fat_testing::MakeImage(image, c.kilobytes, c.options);
    const FatVolume volume(image.string());
    ASSERT_TRUE(volume.ok()) << volume.problem();
    EXPECT_EQ(volume.kind(), VolumeKind::kFatImage);
    EXPECT_EQ(volume.boot().type, c.type);
    EXPECT_FALSE(volume.read_only());
    // The capacity is what an empty volume has free, as mtools counts it, less the cluster
    // that a FAT32 root directory takes.
    std::string problem;
    FatVolume listed(image.string());
    // A null listing goes with a reason in problem, hence the assertion before the pointer is
    // used.
    const volume::VolumeListing* listing = listed.Listing(problem);
    ASSERT_NE(listing, nullptr) << problem;
    // On FAT12 and FAT16 the root directory has a fixed region ahead of the clusters and takes
    // nothing from the capacity, so there is nothing to add back.
    const std::uint64_t root = c.type == FatType::kFat32 ? volume.boot().cluster_bytes : 0;
    EXPECT_EQ(listing->free_bytes() + root, volume.boot().capacity);
  }
  const FatVolume floppy((dir_ / "floppy.img").string());
  // A 1440 KB floppy has 2880 sectors of 512 bytes. The boot sector, two FATs of 9 sectors and a
  // root directory of 14 take 33, which leaves 2847 * 512 = 1457664 bytes.
  EXPECT_EQ(floppy.boot().capacity, 1457664u);
}

TEST_F(VolumeProbe, NamesWhatIsNoFatVolume) {
  dir_.Write("notes.txt", std::string(4096, 'x'));
  dir_.Write("tiny.img", "short");
  // One sector with the 55 AA signature at its end and zeros elsewhere: it passes for a boot
  // sector by its signature but describes no FAT, so its reason differs from that of notes.txt.
  std::string mbr(512, '\0');
  mbr[510] = '\x55';
  mbr[511] = '\xAA';
  dir_.Write("partitioned.img", mbr);
  fat_testing::MakeImage(dir_ / "cut.img");
  // The boot sector survives the cut, so it still describes a volume larger than the 102400 bytes
  // left.
  fs::resize_file(dir_ / "cut.img", 100 * 1024);
  fs::create_directories(dir_ / "folder");
  // Opening a FIFO to read normally waits for a writer, and none ever comes here: a probe that
  // simply opened the path would hang rather than fail.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "gone.img", dir_ / "slot");
  // A link may be made before its target exists, so the two can point at each other.
  fs::create_symlink(dir_ / "loop.2", dir_ / "loop");
  fs::create_symlink(dir_ / "loop", dir_ / "loop.2");

  struct Case {
    const char* name;
    VolumeKind kind;
    const char* reason;
  };
  // The slot case wants the link's target named in the message, and loop/x.img meets the loop in
  // the middle of a path, not at its end.
  const Case cases[] = {
      {"notes.txt", VolumeKind::kNotFat, "holds no FAT file system"},
      {"tiny.img", VolumeKind::kNotFat, "shorter than one sector"},
      {"partitioned.img", VolumeKind::kNotFat, "holds no FAT boot record"},
      {"cut.img", VolumeKind::kNotFat, "is cut short"},
      {"folder", VolumeKind::kDirectory, "is a directory"},
      {"fifo", VolumeKind::kNotFat, "neither a directory, a FAT image file nor a block device"},
      {"missing.img", VolumeKind::kMissing, "is not there"},
      {"slot", VolumeKind::kMissing, "gone.img\", which is not there"},
      {"loop", VolumeKind::kNotFat, "\" leads into a loop of symbolic links"},
      {"loop/x.img", VolumeKind::kNotFat, "\" leads into a loop of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir_ / c.name).string();
    const FatVolume volume(path);
    EXPECT_FALSE(volume.ok());
    EXPECT_EQ(volume.kind(), c.kind);
    // The message must hold the path as the caller gave it, even where a link led elsewhere.
    EXPECT_NE(volume.problem().find(path), std::string::npos) << volume.problem();
    EXPECT_NE(volume.problem().find(c.reason), std::string::npos) << volume.problem();
    EXPECT_EQ(volume.fd(), -1);
  }
}

TEST_F(VolumeProbe, AnImageWithoutItsWriteBitIsWriteProtectedForEveryone) {
  const fs::path image = dir_ / "locked.img";
  fat_testing::MakeImage(image);
  // Root may open a file for writing whatever its mode bits say, so the expected answer has to
  // come from the mode and holds when the tests run as root too.
  ASSERT_EQ(::chmod(image.c_str(), 0444), 0);
  const FatVolume volume(image.string());
  ASSERT_TRUE(volume.ok()) << volume.problem();
  EXPECT_TRUE(volume.read_only());
  EXPECT_NE(volume.read_only_reason().find("write-protected"), std::string::npos);
}

// A slot is followed once, when the volume is opened: an image put in the slot afterwards is
// what the next access sees, never the one under way.
TEST_F(VolumeProbe, AnOpenedVolumeStaysTheImageItOpened) {
  fat_testing::MakeImage(dir_ / "one.img");
  fat_testing::MakeImage(dir_ / "two.img");
  fat_testing::PutOnImage(dir_ / "one.img", "::/FIRST.TXT", "1");
  fat_testing::PutOnImage(dir_ / "two.img", "::/SECOND.TXT", "2");
  fs::create_symlink(dir_ / "one.img", dir_ / "slot");
  FatVolume during((dir_ / "slot").string());
  ASSERT_TRUE(during.ok()) << during.problem();
  fs::create_symlink(dir_ / "two.img", dir_ / "slot.new");
  // The rename replaces the old link in one step; create_symlink would fail on a name already
  // taken.
  fs::rename(dir_ / "slot.new", dir_ / "slot");

  std::string problem;
  // The first listing is asked for only after the swap, so one read through the path again would
  // show SECOND.TXT.
  const volume::VolumeListing* listing = during.Listing(problem);
  ASSERT_NE(listing, nullptr) << problem;
  EXPECT_NE(listing->Find(*listing->FindDirectory(""), "FIRST.TXT"), nullptr);
  // The arguments name no image: Run has to supply it, and it must be the one opened, not the one
  // now in the slot.
  const volume::ToolRun typed = during.Run("mtype", {"--", "::/FIRST.TXT"});
  EXPECT_TRUE(typed.ok()) << typed.err;
  EXPECT_EQ(typed.out, "1");

  FatVolume next((dir_ / "slot").string());
  listing = next.Listing(problem);
  ASSERT_NE(listing, nullptr) << problem;
  EXPECT_NE(listing->Find(*listing->FindDirectory(""), "SECOND.TXT"), nullptr);
  EXPECT_EQ(listing->Find(*listing->FindDirectory(""), "FIRST.TXT"), nullptr);
}

// The check of a volume's FATs at its opening takes what formatters write: the FAT's first
// entry with the media byte, its second any end mark (on FAT12 it shares a byte with the
// first), and its clean-shutdown bits (FAT16, FAT32) either way.
TEST_F(VolumeProbe, TakesTheFatsFormattersWrite) {
  const struct {
    const char* what;
    int kilobytes;
    std::vector<std::string> options;
    std::size_t entry1_at;  // the byte of the second entry that differs between formatters
    // On FAT12 the byte 8F keeps its low F for the first entry and gives its high 8 to the second,
    // which with a following FF reads FF8. On FAT16 and FAT32 it is the entry's top byte: 7F
    // clears bit 15 and 07 clears bit 27, the clean-shutdown bits.
    char entry1;
  } cases[] = {
      {"fat12, end mark FF8", 1440, {}, 1, '\x8F'},
      {"fat16, not cleanly shut down", 16384, {"-F", "16"}, 3, '\x7F'},
      {"fat32, not cleanly shut down", 40000, {"-F", "32", "-s", "1"}, 7, '\x07'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path image = dir_ / "formatted.img";
    fs::remove(image);
    fat_testing::MakeImage(image, c.kilobytes, c.options);
    const FatVolume fresh(image.string());
    ASSERT_TRUE(fresh.ok()) << fresh.problem();
    std::string bytes = testing_support::ReadFile(image);
    // Every copy gets the same byte, so the FATs still agree with each other. With a first FAT at
    // byte 512 and 4608 bytes to a FAT, the second copy's byte 1 is at 512 + 4608 + 1 = 5121.
    for (std::uint32_t copy = 0; copy < fresh.boot().fat_count; ++copy)
      bytes[fresh.boot().fat_offset + copy * fresh.boot().fat_bytes + c.entry1_at] = c.entry1;
    dir_.Write("formatted.img", bytes);
    // The check runs at opening, so the altered image needs a new volume.
    const FatVolume marked(image.string());
    EXPECT_TRUE(marked.ok()) << marked.problem();
  }
}

// The root directory read in place answers as the volume's listing (mdir) does, for every
// entry of the root, with deleted entries, long names and the label beside them.
TEST_F(VolumeProbe, TheRootReadInPlaceAgreesWithTheListing) {
  using Kind = volume::RootEntry::Kind;
  // FAT32 is left out because a lookup in its root answers kUnknown, as the end of the test shows.
  const FatCase cases[] = {
      {"floppy", 1440, {"-n", "LABEL"}, FatType::kFat12},
      {"fat16", 16384, {"-F", "16"}, FatType::kFat16},
  };
  for (const FatCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path image = dir_ / (std::string(c.what) + ".img");
    fat_testing::MakeImage(image, c.kilobytes, c.options);
    fat_testing::PutOnImage(image, "::/GONE.TXT", "deleted before the others came");
    ASSERT_EQ(fat_testing::RunTool("mdel", {"-i", image.string(), "::/GONE.TXT"}).exit_code, 0);
    // The names cover a missing extension, a short one and punctuation, and the sizes run from no
    // data at all to many clusters.
    for (const auto& [name, size] :
         {std::pair{"EMPTY", 0}, std::pair{"ONE.B", 1}, std::pair{"GAME.ZIP", 5000},
          std::pair{"BIG.BIN", 600000}, std::pair{"~CP1$X.$$$", 7}})
      fat_testing::PutOnImage(image, std::string("::/") + name, fat_testing::Bytes(size));
    fat_testing::MakeDirectoryOnImage(image, "::/ORDER");
    const fs::path long_named = dir_.Write("long.txt", "under a long name");
    ASSERT_EQ(fat_testing::RunTool(
                  "mcopy", {"-i", image.string(), long_named.string(), "::/A long name.txt"})
                  .exit_code,
              0);
    FatVolume volume(image.string());
    std::string problem;
    const volume::VolumeListing* listing = volume.Listing(problem);
    ASSERT_NE(listing, nullptr) << problem;
    const volume::VolumeDirectory& root = *listing->FindDirectory("");
    // Five files and ORDER make six at least; without this bound an empty listing would pass the
    // loop unchecked.
    ASSERT_GE(root.entries.size(), 6u);
    for (const volume::VolumeEntry& entry : root.entries) {
      SCOPED_TRACE(entry.name);
      const volume::RootEntry found = volume::FindInRoot(volume.fd(), volume.boot(), entry.name);
      EXPECT_EQ(found.kind, entry.directory ? Kind::kOther : Kind::kFile);
      EXPECT_EQ(found.size, entry.size);
    }
    // The lookup ignores case: the entry was written as GAME.ZIP.
    EXPECT_EQ(volume::FindInRoot(volume.fd(), volume.boot(), "game.zip").size, 5000u);
    EXPECT_EQ(volume::FindInRoot(volume.fd(), volume.boot(), "GONE.TXT").kind, Kind::kNone);
    // A label is stored as an entry of the root directory, so on the floppy the name is there but
    // must not count as a file. The FAT16 image was given no such label.
    EXPECT_EQ(volume::FindInRoot(volume.fd(), volume.boot(), "LABEL").kind, Kind::kNone);
    // A long name gets kUnknown, not kNone, though the file exists: a caller must not take
    // kUnknown to mean absent.
    EXPECT_EQ(volume::FindInRoot(volume.fd(), volume.boot(), "A long name.txt").kind,
              Kind::kUnknown);
  }
  fat_testing::MakeImage(dir_ / "fat32.img", 40000, {"-F", "32", "-s", "1"});
  const FatVolume fat32((dir_ / "fat32.img").string());
  // A FAT32 root is a chain of clusters, not a fixed region. The answer is kUnknown even though
  // this fresh image holds no GAME.ZIP.
  EXPECT_EQ(volume::FindInRoot(fat32.fd(), fat32.boot(), "GAME.ZIP").kind, Kind::kUnknown);
}

}  // namespace
