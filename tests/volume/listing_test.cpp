// One listing of a volume: every directory, names, sizes and kinds, case-blind look-ups, and a
// listing taken again exactly when the image has changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fat_image.hpp"
#include "scoped_environment.hpp"
#include "volume/fat_volume.hpp"
#include "volume/volume_listing.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using volume::FatVolume;
using volume::VolumeEntry;
using volume::VolumeListing;

class Listing : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
    fat_testing::MakeImage(image_, 1440, {"-n", "BOARD DISK"});
    fat_testing::PutOnImage(image_, "::/GAME.ZIP", fat_testing::Bytes(5000));
    fat_testing::PutOnImage(image_, "::/README", "read me\r\n");
    fat_testing::PutOnImage(image_, "::/BIG.DAT", fat_testing::Bytes(1000000, 2));
    fat_testing::MakeDirectoryOnImage(image_, "::/12");
    fat_testing::MakeDirectoryOnImage(image_, "::/12/DEEP");
    fat_testing::PutOnImage(image_, "::/12/DEEP/TOOL.EXE", fat_testing::Bytes(77, 3));
    // A directory with a long name, as another system would make it.
    const auto made = fat_testing::RunTool("env", {"MTOOLS_NO_VFAT=0", fat_testing::Tool("mmd"),
                                                   "-i", image_.string(), "::/Board Files"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    fat_testing::PutOnImage(image_, "::/Board Files/LIST.TXT", "x");
    const auto hidden = fat_testing::RunTool("mattrib", {"-i", image_.string(), "+h", "::/README"});
    ASSERT_EQ(hidden.exit_code, 0) << hidden.err;
  }

  const VolumeListing& Take(FatVolume& volume) {
    std::string problem;
    const VolumeListing* listing = volume.Listing(problem);
    EXPECT_NE(listing, nullptr) << problem;
    if (listing == nullptr) throw std::runtime_error(problem);
    return *listing;
  }

  void AgeImage() {
    const struct timespec old[2] = {{981173106, 0}, {981173106, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, image_.c_str(), old, 0), 0);
  }

  TempDir dir_;
  fs::path image_ = dir_ / "board.img";
};

TEST_F(Listing, HoldsEveryDirectoryWithNamesSizesAndKinds) {
  FatVolume volume(image_.string());
  const VolumeListing& listing = Take(volume);
  EXPECT_EQ(listing.label(), "BOARD DISK");
  ASSERT_EQ(listing.directories().size(), 4u);
  const volume::VolumeDirectory* root = listing.FindDirectory("");
  ASSERT_NE(root, nullptr);
  const VolumeEntry* game = listing.Find(*root, "GAME.ZIP");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->size, 5000u);
  EXPECT_FALSE(game->directory);
  const VolumeEntry* readme = listing.Find(*root, "README");  // hidden, and no extension
  ASSERT_NE(readme, nullptr);
  EXPECT_EQ(readme->size, 9u);
  ASSERT_NE(listing.Find(*root, "12"), nullptr);
  EXPECT_TRUE(listing.Find(*root, "12")->directory);
  const volume::VolumeDirectory* deep = listing.FindDirectory("12\\DEEP");
  ASSERT_NE(deep, nullptr);
  ASSERT_EQ(deep->entries.size(), 1u);  // "." and ".." are no entries
  EXPECT_EQ(deep->entries[0].name, "TOOL.EXE");
  EXPECT_EQ(deep->entries[0].size, 77u);
  EXPECT_EQ(listing.file_count(), 5u);
  EXPECT_EQ(listing.used_bytes(), 5000u + 9u + 1000000u + 77u + 1u);

  // mdir's own count of free bytes.
  const auto mdir = fat_testing::RunTool("mdir", {"-i", image_.string(), "::/"});
  std::string digits;
  const auto free_at = mdir.out.find(" bytes free");
  ASSERT_NE(free_at, std::string::npos);
  for (auto i = mdir.out.rfind('\n', free_at) + 1; i < free_at; ++i)
    if (mdir.out[i] != ' ') digits += mdir.out[i];
  EXPECT_EQ(listing.free_bytes(), std::stoull(digits));
}

TEST_F(Listing, LooksUpNamesInAnyCaseAndByLongName) {
  FatVolume volume(image_.string());
  const VolumeListing& listing = Take(volume);
  const volume::VolumeDirectory* root = listing.FindDirectory("/");
  ASSERT_NE(root, nullptr);
  for (const char* name : {"game.zip", "Game.Zip", "GAME.ZIP"}) {
    SCOPED_TRACE(name);
    const VolumeEntry* entry = listing.Find(*root, name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, "GAME.ZIP");
  }
  EXPECT_EQ(listing.Find(*root, "GAME.ZI"), nullptr);
  EXPECT_EQ(listing.Find(*root, "GAME.ZIPX"), nullptr);
  EXPECT_NE(listing.FindDirectory("12/deep"), nullptr);
  EXPECT_EQ(listing.FindDirectory("12/DEEP/TOOL.EXE"), nullptr);  // a file is no directory
  EXPECT_EQ(listing.FindDirectory("13"), nullptr);

  const volume::VolumeDirectory* board = listing.FindDirectory("board files");
  ASSERT_NE(board, nullptr);
  EXPECT_NE(listing.Find(*board, "list.txt"), nullptr);
  const VolumeEntry* by_long = listing.Find(*root, "BOARD FILES");
  ASSERT_NE(by_long, nullptr);
  EXPECT_EQ(by_long->long_name, "Board Files");
  EXPECT_EQ(listing.FindDirectory(by_long->name), board);  // and by its short name
}

TEST_F(Listing, AnEmptyVolumeIsListedAsEmpty) {
  const fs::path blank = dir_ / "blank.img";
  fat_testing::MakeImage(blank);
  FatVolume volume(blank.string());
  const VolumeListing& listing = Take(volume);
  ASSERT_EQ(listing.directories().size(), 1u);
  EXPECT_TRUE(listing.directories()[0].entries.empty());
  EXPECT_EQ(listing.free_bytes(), 1457664u);
}

// The listing is kept while the image stays as it was, and taken again once it changes. The
// test shows the first by a change it hides: the image's size and time set back afterwards.
TEST_F(Listing, IsTakenAgainWhenTheImageChanges) {
  AgeImage();
  FatVolume volume(image_.string());
  EXPECT_EQ(Take(volume).Find(*Take(volume).FindDirectory(""), "NEW.TXT"), nullptr);

  fat_testing::PutOnImage(image_, "::/NEW.TXT", "new");
  AgeImage();  // the same stamp as before: the kept listing stands
  EXPECT_EQ(Take(volume).Find(*Take(volume).FindDirectory(""), "NEW.TXT"), nullptr);

  fat_testing::PutOnImage(image_, "::/NEWER.TXT", "newer");  // a new modification time
  const VolumeListing& again = Take(volume);
  EXPECT_NE(again.Find(*again.FindDirectory(""), "NEW.TXT"), nullptr);
  EXPECT_NE(again.Find(*again.FindDirectory(""), "NEWER.TXT"), nullptr);
}

// A change in the same instant as the listing cannot be told by the image's time: such a
// listing serves once, and the next look-up lists the volume again. (The image's time is set
// ahead of the clock here, which is as recent as a change can be.)
TEST_F(Listing, AListingTakenRightAfterAChangeIsNotKept) {
  const struct timespec ahead[2] = {{std::time(nullptr) + 3600, 0}, {std::time(nullptr) + 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, image_.c_str(), ahead, 0), 0);
  FatVolume volume(image_.string());
  Take(volume);
  fat_testing::PutOnImage(image_, "::/NEW.TXT", "new");
  ASSERT_EQ(::utimensat(AT_FDCWD, image_.c_str(), ahead, 0), 0);  // the stamp as it was
  const VolumeListing& again = Take(volume);
  EXPECT_NE(again.Find(*again.FindDirectory(""), "NEW.TXT"), nullptr);
}

// Neither the user's mtools configuration nor mtools variables in the environment change what
// the listing reads.
TEST_F(Listing, TheUsersMtoolsSettingsChangeNothing) {
  dir_.Write("home/.mtoolsrc", "MTOOLS_LOWER_CASE=1\nMTOOLS_TWENTY_FOUR_HOUR_CLOCK=0\n");
  dir_.Write("rc", "mtools_lower_case=1\n");
  const struct {
    const char* name;
    std::string value;
  } settings[] = {{"HOME", (dir_ / "home").string()}, {"MTOOLSRC", (dir_ / "rc").string()},
                  {"MTOOLS_LOWER_CASE", "1"},         {"MTOOLS_DATE_STRING", "dd.mm.yy"},
                  {"MTOOLS_DOTTED_DIR", "1"},         {"MTOOLS_TWENTY_FOUR_HOUR_CLOCK", "0"}};
  std::optional<testing_support::ScopedEnvironment> env(std::in_place);
  for (const auto& setting : settings) env->Set(setting.name, setting.value);
  FatVolume volume(image_.string());
  std::string problem;
  const VolumeListing* listing = volume.Listing(problem);
  env.reset();
  ASSERT_NE(listing, nullptr) << problem;
  const VolumeEntry* game = listing->Find(*listing->FindDirectory(""), "GAME.ZIP");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->name, "GAME.ZIP");
  EXPECT_EQ(game->size, 5000u);
}

TEST(ListingText, ALineOfNoKnownKindIsAnErrorNotAFileLess) {
  const std::string good =
      " Volume in drive : is DISK       \n"
      "Directory for ::/\n\n"
      "GAME     ZIP      5000 2001-02-03   4:05 \n"
      "        1 file                5 000 bytes\n"
      "                          1 452 544 bytes free\n";
  VolumeListing listing;
  std::string problem;
  ASSERT_TRUE(listing.Parse(good, problem)) << problem;
  EXPECT_EQ(listing.free_bytes(), 1452544u);
  EXPECT_EQ(listing.label(), "DISK");

  for (const char* bad : {"GAME.ZIP 5000 yesterday\n", "mdir: something odd\n",
                          "GAME     ZIP     lots 2001-02-03   4:05 \n"}) {
    SCOPED_TRACE(bad);
    VolumeListing misread;
    EXPECT_FALSE(misread.Parse(good + std::string(bad), problem));
    EXPECT_NE(problem.find("cannot read"), std::string::npos) << problem;
  }
}

}  // namespace
