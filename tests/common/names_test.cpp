// The DOS name resolver over a temporary board: drives, separators, the 79-character cut, the
// trailing dot and case-blind matching.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "base/printable_text.hpp"
#include "names/dir_listing.hpp"
#include "names/dos_names.hpp"
#include "names/file_exists.hpp"
#include "names/names.hpp"
#include "program_runner.hpp"
#include "scoped_environment.hpp"

namespace {

using names::Missing;
using testing_support::TempDir;

class Names : public ::testing::Test {
 protected:
  void SetUp() override {
    env.Set("DOS_DRIVE_T", board.path());
    env.Unset("DOS_DRIVE_Q");
    board.Write("ARLO/DIRLIST", "list");
    board.Write("12/GAME.ZIP", "zip");
    board.Write("12/Game.zip", "zip");
    board.Write("12/game.ZIP", "zip");
    board.Write("12/README.TXT", "txt");
    board.Write("Mixed/Sub/File.Txt", "x");
    names_.listings.ForgetDirectoryListings();
  }
  std::string At(const std::string& relative) const { return (board / relative).string(); }
  TempDir board;
  testing_support::ScopedEnvironment env;
  names::Names names_;  // the drive map and listings of the test's run
};

TEST_F(Names, MappedDriveNamesAreHostPathsInTheDrivesDirectory) {
  const struct {
    const char* dos;
    const char* host;
    Missing missing;
  } cases[] = {
      {"T:\\ARLO\\DIRLIST.", "ARLO/DIRLIST", Missing::kNone},
      {"t:\\arlo\\dirlist.", "ARLO/DIRLIST", Missing::kNone},  // drive letter and names in any case
      {"T:ARLO\\DIRLIST", "ARLO/DIRLIST", Missing::kNone},     // no separator after the drive
      {"T:/ARLO/DIRLIST", "ARLO/DIRLIST", Missing::kNone},     // forward slashes
      {"T:\\ARLO/DIRLIST", "ARLO/DIRLIST", Missing::kNone},    // mixed
      {"T:\\\\ARLO\\\\DIRLIST", "ARLO/DIRLIST", Missing::kNone},  // doubled separators
      {"T:\\12\\README.TXT.", "12/README.TXT", Missing::kNone},   // trailing dot dropped
      {"T:\\mixed\\sub\\file.txt", "Mixed/Sub/File.Txt", Missing::kNone},
      {"T:\\12\\NEW.TXT", "12/NEW.TXT", Missing::kFile},  // missing file keeps its spelling
      {"T:\\12\\new.txt", "12/new.txt", Missing::kFile},
      {"T:\\13\\NEW.TXT", "13/NEW.TXT", Missing::kPath},  // missing directory
      {"T:\\12\\README.TXT\\X", "12/README.TXT/X",
       Missing::kPath},  // a file where a directory is wanted
  };
  for (const auto& c : cases) {
    const names::HostName name = names::ResolveDosName(names_, c.dos);
    EXPECT_EQ(name.path, At(c.host)) << c.dos;
    EXPECT_EQ(name.missing, c.missing) << c.dos;
  }
}

TEST_F(Names, ExactSpellingFirstThenFirstCaseBlindMatchInByteOrder) {
  const struct {
    const char* dos;
    const char* host;
  } cases[] = {
      {"T:\\12\\Game.zip", "12/Game.zip"},  // exact wins over the others
      {"T:\\12\\game.ZIP", "12/game.ZIP"},
      {"T:\\12\\GAME.ZIP", "12/GAME.ZIP"},
      {"T:\\12\\gAmE.zIp", "12/GAME.ZIP"},  // byte order: "GAME.ZIP" < "Game.zip" < "game.ZIP"
  };
  for (const auto& c : cases)
    EXPECT_EQ(names::ResolveDosName(names_, c.dos).path, At(c.host)) << c.dos;
}

TEST_F(Names, UnmappedDriveIsMissingAndNamesItsVariable) {
  const names::HostName name = names::ResolveDosName(names_, "Q:\\ANY\\FILE.TXT");
  EXPECT_EQ(name.missing, Missing::kPath);
  EXPECT_NE(name.reason.find("DOS_DRIVE_Q"), std::string::npos) << name.reason;
  env.Set("DOS_DRIVE_Q", "");  // empty is not mapped either
  EXPECT_EQ(names::ResolveDosName(names_, "q:x").missing, Missing::kPath);
}

TEST_F(Names, AMissingDriveIsToldApartFromAMissingDirectory) {
  env.Set("DOS_DRIVE_Q", board / "gone");
  env.Unset("DOS_DRIVE_U");
  const struct {
    const char* dos;
    bool drive_missing;
  } cases[] = {
      {"Q:\\ANY\\FILE.TXT", true},
      {"Q:", true},
      {"Q:FILE", true},
      {"U:\\FILE", true},
      {"T:", false},
      {"13\\NEW.TXT", false},
      {"T:\\13\\NEW.TXT", false},
      {"T:\\12\\NEW.TXT", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(names::ResolveDosName(names_, c.dos).drive_missing, c.drive_missing) << c.dos;
}

// A drive is a directory: a variable that names a file or a device names no drive, and the
// drive itself is not taken for a file.
TEST_F(Names, ADriveThatNamesAFileOrADeviceIsMissing) {
  board.Write("floppy.img", "image");
  for (const std::string& mapped : {At("floppy.img"), std::string("/dev/null")}) {
    env.Set("DOS_DRIVE_Q", mapped);
    for (const char* dos : {"Q:", "q:\\", "Q:\\..", "Q:.", "Q:GAME.ZIP", "Q:\\SUB\\GAME.ZIP"}) {
      const names::HostName name = names::ResolveDosName(names_, dos);
      EXPECT_TRUE(name.drive_missing) << mapped << " " << dos;
      EXPECT_EQ(name.missing, Missing::kPath) << mapped << " " << dos;
      EXPECT_FALSE(name.regular_file) << mapped << " " << dos;
    }
  }
  EXPECT_EQ(testing_support::ReadFile(At("floppy.img")), "image");
}

TEST_F(Names, OnlyTheFirst79CharactersCount) {
  const std::string dir = "T:\\" + std::string(60, 'D') + "\\";  // 64 characters
  board.Write(std::string(60, 'D') + "/" + std::string(15, 'F'), "x");
  const std::string name = dir + std::string(15, 'F');  // 79 characters
  ASSERT_EQ(name.size(), 79u);
  EXPECT_EQ(names::ResolveDosName(names_, name).missing, Missing::kNone);
  EXPECT_EQ(names::ResolveDosName(names_, name + "EXTRA").path,
            names::ResolveDosName(names_, name).path);
  EXPECT_EQ(names::ResolveDosName(names_, name.substr(0, 78)).missing, Missing::kFile);
}

TEST_F(Names, NamesWithoutADriveAreHostPaths) {
  EXPECT_EQ(names::ResolveDosName(names_, At("12/readme.txt")).path, At("12/README.TXT"));
  const testing_support::ScopedWorkingDirectory in_board(board.path());
  names_.listings.ForgetDirectoryListings();
  EXPECT_EQ(names::ResolveDosName(names_, "12\\readme.txt").path, "12/README.TXT");
  EXPECT_EQ(names::ResolveDosName(names_, "arlo/dirlist.").path, "ARLO/DIRLIST");
  EXPECT_EQ(names::ResolveDosName(names_, "NOTHERE.TXT").missing, Missing::kFile);
  const names::HostName here = names::ResolveDosName(names_, "T:");
  EXPECT_TRUE(here.is_directory);
  EXPECT_EQ(here.path, board.path().string());
}

// On a drive "." and ".." are taken as DOS takes them, and ".." at the drive's root stays
// there: drive F is the directory Mixed, and the board's ARLO beside it is out of reach.
// Without a drive ".." keeps its host meaning.
TEST_F(Names, NoNameOnADriveLeadsOutOfItsDirectory) {
  env.Set("DOS_DRIVE_F", At("Mixed"));
  const struct {
    std::string dos;
    std::string host;
    Missing missing;
  } cases[] = {
      {"F:\\..\\ARLO\\DIRLIST", At("Mixed/ARLO/DIRLIST"), Missing::kPath},
      {"F:\\SUB\\..\\..\\..\\ARLO\\DIRLIST", At("Mixed/ARLO/DIRLIST"), Missing::kPath},
      {"F:..\\ARLO\\DIRLIST", At("Mixed/ARLO/DIRLIST"), Missing::kPath},
      {"F:/../../ARLO", At("Mixed/ARLO"), Missing::kFile},
      {"F:\\sub\\..\\sub\\.\\file.txt", At("Mixed/Sub/File.Txt"), Missing::kNone},
      {"F:\\..\\SUB\\FILE.TXT", At("Mixed/Sub/File.Txt"), Missing::kNone},
      {"F:\\NONE\\..\\SUB\\FILE.TXT", At("Mixed/Sub/File.Txt"), Missing::kNone},
      {At("Mixed/../ARLO/dirlist"), At("Mixed/../ARLO/DIRLIST"), Missing::kNone},  // host meaning
  };
  for (const auto& c : cases) {
    const names::HostName name = names::ResolveDosName(names_, c.dos);
    EXPECT_EQ(name.path, c.host) << c.dos;
    EXPECT_EQ(name.missing, c.missing) << c.dos;
  }
  for (const char* root : {"F:\\..", "F:\\SUB\\..\\..", "F:.", "f:\\sub\\.."}) {
    const names::HostName name = names::ResolveDosName(names_, root);
    EXPECT_EQ(name.path, At("Mixed")) << root;
    EXPECT_TRUE(name.is_directory) << root;
  }
}

// A last part made of dots is no reason to skip the directories before it: they are matched
// case-blind like those before any other name. ("..." is a name like any other on the host.)
TEST_F(Names, DirectoriesBeforeALastPartOfDotsAreMatchedLikeAnyOthers) {
  board.Write("UP/...", "three dots");
  const struct {
    std::string dos;
    std::string host;
    Missing missing;
    bool directory;
  } cases[] = {
      {At("up/.."), At("UP/.."), Missing::kNone, true},
      {At("UP/.."), At("UP/.."), Missing::kNone, true},
      {At("mixed/sub/."), At("Mixed/Sub/."), Missing::kNone, true},
      {"T:\\up\\...", At("UP/..."), Missing::kNone, false},
      {"T:\\UP\\...", At("UP/..."), Missing::kNone, false},
      {"t:\\mixed\\....", At("Mixed/...."), Missing::kFile, false},  // no such file
      {"T:\\none\\...", At("none/..."), Missing::kPath, false},      // no such directory
      {"T:\\12\\readme.txt\\...", At("12/README.TXT/..."), Missing::kPath, false},
  };
  for (const auto& c : cases) {
    const names::HostName name = names::ResolveDosName(names_, c.dos);
    EXPECT_EQ(name.path, c.host) << c.dos;
    EXPECT_EQ(name.missing, c.missing) << c.dos;
    EXPECT_EQ(name.is_directory, c.directory) << c.dos;
  }
  EXPECT_TRUE(names::FileExists(names_, "t:\\up\\..."));
}

// A NUL cuts a name on the host, so a name holding one matches nothing, in whatever case it
// is spelled, and nothing may be created under it.
TEST_F(Names, ANameHoldingANulMatchesNothing) {
  using namespace std::string_literals;
  const std::string names[] = {
      "T:\\12\\README.TXT\0.EXE"s, "T:\\12\\readme.txt\0.exe"s, "T:\\12\0\\README.TXT"s,
      "T:\\arlo\0x\\DIRLIST"s,     "T:\\12\\NEW.TXT\0"s,        At("12/README.TXT") + "\0"s,
  };
  for (const std::string& dos_name : names) {
    const names::HostName name = names::ResolveDosName(names_, dos_name);
    EXPECT_EQ(name.missing, Missing::kPath) << base::PrintableText(dos_name);
    EXPECT_FALSE(name.regular_file) << base::PrintableText(dos_name);
    EXPECT_FALSE(names::FileExists(names_, dos_name)) << base::PrintableText(dos_name);
  }
}

// The cache trusts a listing only while the directory is unchanged: a file created after the
// listing was kept is found, in any case, the next time.
TEST_F(Names, AFileCreatedAMomentAgoIsSeen) {
  {
    // Every listing kept at once, and the directory's last change set an hour back, so that
    // the file made below is sure to change the time the listing was kept with. The listings
    // read after it are racy again, as they would be in a program.
    struct EveryListingKept {
      names::DirectoryListings& listings;
      int before = listings.SetRacyListingSeconds(0);
      ~EveryListingKept() { listings.SetRacyListingSeconds(before); }
    } every_listing_kept{names_.listings};
    const timespec an_hour_ago = {::time(nullptr) - 3600, 0};
    const timespec times[2] = {an_hour_ago, an_hour_ago};
    ASSERT_EQ(::utimensat(AT_FDCWD, At("12").c_str(), times, 0), 0);
    EXPECT_EQ(names::ResolveDosName(names_, "T:\\12\\LATE.TXT").missing, Missing::kFile);
    ASSERT_TRUE(names_.listings.HasKeptListing(At("12")));
    EXPECT_EQ(names::ResolveDosName(names_, "T:\\12\\late.txt").missing, Missing::kFile);
  }
  board.Write("12/Late.Txt", "now");
  for (const char* spelling : {"T:\\12\\LATE.TXT", "T:\\12\\late.txt", "T:\\12\\Late.Txt"}) {
    const names::HostName name = names::ResolveDosName(names_, spelling);
    EXPECT_EQ(name.missing, Missing::kNone) << spelling;
    EXPECT_EQ(name.path, At("12/Late.Txt")) << spelling;
  }
  ASSERT_EQ(::unlink(At("12/Late.Txt").c_str()), 0);
  EXPECT_EQ(names::ResolveDosName(names_, "T:\\12\\late.txt").missing, Missing::kFile);
}

TEST_F(Names, KindsOfEntries) {
  const names::HostName file = names::ResolveDosName(names_, "T:\\12\\readme.txt");
  EXPECT_TRUE(file.regular_file);
  EXPECT_FALSE(file.is_directory);
  const names::HostName dir = names::ResolveDosName(names_, "T:\\mixed");
  EXPECT_TRUE(dir.is_directory);
  EXPECT_FALSE(dir.regular_file);
  ASSERT_EQ(::symlink("12/README.TXT", At("LINK.TXT").c_str()), 0);
  EXPECT_TRUE(names::ResolveDosName(names_, "T:\\link.txt").regular_file);
}

}  // namespace
