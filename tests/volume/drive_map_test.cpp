// The drive map: what each kind of path a drive's variable may name makes of the drive, and a
// slot re-pointed between two accesses seen at the second.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "fat_image.hpp"
#include "names/drive_map.hpp"
#include "names/fat_drive_of.hpp"
#include "names/names.hpp"

namespace {

namespace fs = std::filesystem;
using names::DriveAbsence;
using names::DriveKind;
using testing_support::TempDir;

constexpr char kDrive = 'K';

class DriveMap : public ::testing::Test {
 protected:
  names::Names names_;  // the run's map, kept over the accesses of one test
  void SetUp() override {
    if (const char* value = std::getenv("DOS_DRIVE_K")) saved_ = value;
    if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
    fs::create_directories(dir_ / "board");
    fat_testing::MakeImage(dir_ / "floppy.img");
    fat_testing::MakeImage(dir_ / "other.img", 720);
    dir_.Write("readme.txt", "not a disk\r\n");
  }
  void TearDown() override {
    if (saved_)
      ::setenv("DOS_DRIVE_K", saved_->c_str(), 1);
    else
      ::unsetenv("DOS_DRIVE_K");
  }

  void Map(const std::optional<std::string>& value) {
    if (value)
      ::setenv("DOS_DRIVE_K", value->c_str(), 1);
    else
      ::unsetenv("DOS_DRIVE_K");
  }
  // Points the slot at `target` in one rename, as the floppy tool does.
  void PointSlot(const fs::path& target) {
    const fs::path next = dir_ / "slot.next";
    fs::remove(next);
    fs::create_symlink(target, next);
    fs::rename(next, dir_ / "slot");
  }
  std::string At(const std::string& relative) const { return (dir_ / relative).string(); }

  TempDir dir_;
  std::optional<std::string> saved_;
};

TEST_F(DriveMap, EachKindOfPathMakesItsKindOfDrive) {
  fs::create_symlink(dir_ / "floppy.img", dir_ / "slot");
  fs::create_symlink(dir_ / "gone.img", dir_ / "dangling");
  fs::create_symlink(dir_ / "loop.2", dir_ / "loop");
  fs::create_symlink(dir_ / "loop", dir_ / "loop.2");
  const struct {
    const char* what;
    std::optional<std::string> value;  // DOS_DRIVE_K; nullopt: not set
    DriveKind kind;
    DriveAbsence absence;
    bool slot;
  } cases[] = {
      {"a directory", At("board"), DriveKind::kDirectory, DriveAbsence::kNone, false},
      {"a FAT image", At("floppy.img"), DriveKind::kFatVolume, DriveAbsence::kNone, false},
      {"a slot holding an image", At("slot"), DriveKind::kFatVolume, DriveAbsence::kNone, true},
      {"not set", std::nullopt, DriveKind::kNotThere, DriveAbsence::kUnset, false},
      {"set to nothing", "", DriveKind::kNotThere, DriveAbsence::kUnset, false},
      {"a path where nothing is", At("nothing"), DriveKind::kNotThere, DriveAbsence::kNamesNothing,
       false},
      {"a text file", At("readme.txt"), DriveKind::kNotThere, DriveAbsence::kNotFat, false},
      {"a device that is no disk", "/dev/null", DriveKind::kNotThere, DriveAbsence::kNotFat, false},
      {"a slot leading to nothing", At("dangling"), DriveKind::kNotThere, DriveAbsence::kEmptySlot,
       true},
      {"a loop of links", At("loop"), DriveKind::kNotThere, DriveAbsence::kEmptySlot, true},
      {"a path through a loop", At("loop/board"), DriveKind::kNotThere, DriveAbsence::kNamesNothing,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Map(c.value);
    names::Names names;  // a run reads its drive's variable once, at the drive's first use
    const names::Drive& drive = names.drives.DriveOf('k');
    EXPECT_EQ(drive.letter, kDrive);
    EXPECT_EQ(drive.path, c.value.value_or(""));
    EXPECT_EQ(drive.kind, c.kind);
    EXPECT_EQ(drive.absence, c.absence);
    EXPECT_EQ(drive.slot, c.slot);
    // Why a drive that is set is not there names its path, and a loop is told as one.
    if (c.absence == DriveAbsence::kNone || c.absence == DriveAbsence::kUnset)
      EXPECT_EQ(drive.problem, "");
    else
      EXPECT_NE(drive.problem.find(*c.value), std::string::npos) << drive.problem;
    const bool loop = std::string_view(c.what).find("loop") != std::string_view::npos;
    EXPECT_EQ(drive.problem.find("loop of symbolic links") != std::string::npos, loop)
        << drive.problem;
  }
}

TEST_F(DriveMap, ASlotPointedElsewhereIsSeenAtTheNextAccess) {
  fs::create_symlink(dir_ / "floppy.img", dir_ / "slot");
  Map(At("slot"));
  ASSERT_EQ(names_.drives.DriveOf(kDrive).kind, DriveKind::kFatVolume);
  const struct {
    const char* what;
    std::string target;
    DriveKind kind;
    DriveAbsence absence;
  } steps[] = {
      {"a text file", At("readme.txt"), DriveKind::kNotThere, DriveAbsence::kNotFat},
      {"another image", At("other.img"), DriveKind::kFatVolume, DriveAbsence::kNone},
      {"nothing", At("gone.img"), DriveKind::kNotThere, DriveAbsence::kEmptySlot},
      {"a directory", At("board"), DriveKind::kDirectory, DriveAbsence::kNone},
      {"the first image again", At("floppy.img"), DriveKind::kFatVolume, DriveAbsence::kNone},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    PointSlot(step.target);
    const names::Drive& drive = names_.drives.DriveOf(kDrive);
    EXPECT_EQ(drive.kind, step.kind);
    EXPECT_EQ(drive.absence, step.absence);
    EXPECT_TRUE(drive.slot);
    // The volume opened for an access is the one in the slot at that access.
    const volume::FatDriveName on_fat = names::FatDriveOf(names_, "K:\\ORDER\\GAME.ZIP");
    if (step.kind == DriveKind::kFatVolume) {
      ASSERT_EQ(on_fat.kind, volume::DriveVolumeKind::kFat) << on_fat.problem;
      EXPECT_EQ(fs::path(on_fat.volume->target()), fs::canonical(step.target));
      EXPECT_EQ(on_fat.components, (std::vector<std::string>{"ORDER", "GAME.ZIP"}));
    } else if (step.kind == DriveKind::kDirectory) {
      EXPECT_EQ(on_fat.kind, volume::DriveVolumeKind::kNotFat);
    } else {
      EXPECT_EQ(on_fat.kind, volume::DriveVolumeKind::kNotThere);
      EXPECT_NE(on_fat.problem.find("DOS_DRIVE_K"), std::string::npos) << on_fat.problem;
    }
  }
}

// A plain directory is taken as found at every access (the resolver asks for it at every
// name); looked at again, a directory that went away is seen, and one that came back too.
TEST_F(DriveMap, ADirectoryLookedAtAgainIsSeenGoneAndBack) {
  Map(At("board"));
  ASSERT_EQ(names_.drives.DriveOf(kDrive).kind, DriveKind::kDirectory);
  fs::remove(dir_ / "board");
  EXPECT_EQ(names_.drives.RecheckedDrive(kDrive).absence, DriveAbsence::kNamesNothing);
  EXPECT_EQ(names_.drives.DriveOf(kDrive).absence, DriveAbsence::kNamesNothing);
  fs::create_directories(dir_ / "board");
  EXPECT_EQ(names_.drives.DriveOf(kDrive).kind, DriveKind::kDirectory);
  // The variable is read once in a run: changed later, it is the next run's map.
  Map(At("floppy.img"));
  EXPECT_EQ(names_.drives.DriveOf(kDrive).kind, DriveKind::kDirectory);
  EXPECT_EQ(names::Names().drives.DriveOf(kDrive).kind, DriveKind::kFatVolume);
}

TEST(DriveNames, TheVariableAndTheLetterOfAName) {
  EXPECT_EQ(names::DriveVariable('a'), "DOS_DRIVE_A");
  EXPECT_EQ(names::DriveVariable('Z'), "DOS_DRIVE_Z");
  const struct {
    const char* name;
    char letter;
  } cases[] = {
      {"x:\\ORDER.TXT", 'X'}, {"N:", 'N'}, {"a:b", 'A'}, {"ORDER.TXT", '\0'}, {"1:\\X", '\0'},
      {":\\X", '\0'},         {"N", '\0'}, {"", '\0'},   {"/srv/n:", '\0'},
  };
  for (const auto& c : cases) EXPECT_EQ(names::DriveLetterOf(c.name), c.letter) << c.name;
}

}  // namespace
