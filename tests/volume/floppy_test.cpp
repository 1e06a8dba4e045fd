// The floppy program: blank images made and put in a drive slot, what is in the drive, and
// taking it out; never a file written over, never a directory drive touched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "fat_image.hpp"
#include "fault_library.hpp"
#include "program_runner.hpp"
#include "volume/fat_volume.hpp"
#include "volume/short_name.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::RunResult;
using testing_support::TempDir;

class Floppy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
    env_["DOS_DRIVE_A"] = slot_.string();
  }

  RunResult Run(std::vector<std::string> args) {
    testing_support::RunSpec spec;
    spec.program = "floppy";
    spec.args = std::move(args);
    spec.cwd = dir_.path();
    spec.close_stdin = true;
    spec.env = env_;
    return testing_support::Run(spec);
  }

  TempDir dir_;
  fs::path slot_ = dir_ / "drives/A";
  std::map<std::string, std::string> env_;
};

TEST_F(Floppy, NewMakesABlankFloppyAndPutsItInTheDrive) {
  const RunResult made = Run({"new", "a:", "order17-disk2.img"});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const fs::path image = dir_ / "order17-disk2.img";
  EXPECT_EQ(made.out,
            "Drive A: now holds the blank image " + image.string() + " (label ORDER17-DIS)\n");
  EXPECT_EQ(fs::file_size(image), 1474560u);
  // Every block written: the first hole is at the end, so no copy onto it allocates any.
  {
    const int fd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::lseek(fd, 0, SEEK_HOLE), 1474560);
    ::close(fd);
  }
  EXPECT_TRUE(fs::is_symlink(slot_));
  EXPECT_EQ(fs::read_symlink(slot_), image);  // an absolute path: any directory may use it
  std::string report;
  EXPECT_TRUE(fat_testing::CleanImage(image, &report)) << report;
  const volume::FatVolume volume(slot_.string());
  ASSERT_TRUE(volume.ok()) << volume.problem();
  EXPECT_EQ(volume.boot().type, volume::FatType::kFat12);
  EXPECT_EQ(volume.boot().capacity, 1457664u);

  const RunResult shown = Run({"show", "A:"});
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_EQ(shown.out, "Drive A: holds " + image.string() +
                           ", a FAT12 image\n"
                           "  label: ORDER17-DIS\n"
                           "  1,457,664 bytes in all, 0 used (0% full), 1,457,664 free\n"
                           "  0 file(s), 0 bytes\n");

  // With a label of the operator's own, and a second image replacing the first in the slot.
  ASSERT_EQ(Run({"new", "A:", "second.img", "Order 17"}).exit_code, 0);
  EXPECT_EQ(fs::read_symlink(slot_), dir_ / "second.img");
  EXPECT_NE(Run({"show", "A:"}).out.find("  label: ORDER 17\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(image));
}

TEST_F(Floppy, ShowTellsHowFull) {
  ASSERT_EQ(Run({"new", "A:", "disk.img", "FULLER"}).exit_code, 0);
  fat_testing::MakeDirectoryOnImage(dir_ / "disk.img", "::/ORDER");
  fat_testing::PutOnImage(dir_ / "disk.img", "::/ORDER/GAME.ZIP", fat_testing::Bytes(728832));
  const RunResult shown = Run({"show", "A:"});
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  // The file takes 1,424 clusters of 512 bytes, the directory one more.
  EXPECT_NE(shown.out.find("  1,457,664 bytes in all, 729,600 used (50% full), 728,064 free\n"
                           "  1 file(s), 728,832 bytes\n"
                           "  ORDER  <DIR>\n"
                           "  ORDER\\GAME.ZIP  728,832\n"),
            std::string::npos)
      << shown.out;
}

TEST_F(Floppy, EjectTakesTheImageOutAndKeepsIt) {
  ASSERT_EQ(Run({"new", "A:", "disk.img"}).exit_code, 0);
  const RunResult ejected = Run({"eject", "A:"});
  EXPECT_EQ(ejected.exit_code, 0) << ejected.err;
  EXPECT_FALSE(fs::exists(fs::symlink_status(slot_)));
  EXPECT_TRUE(fs::exists(dir_ / "disk.img"));
  const RunResult shown = Run({"show", "A:"});
  EXPECT_EQ(shown.exit_code, 0);
  EXPECT_EQ(shown.out, "Drive A: holds no disk (DOS_DRIVE_A=" + slot_.string() + ").\n");
  EXPECT_EQ(Run({"eject", "A:"}).out, "Drive A: holds no disk.\n");
}

// What else the variable may name: a directory drive, a slot whose image was taken away behind
// floppy's back, a path that cannot be looked at. Only the last is a failure; `new` there makes
// no image.
TEST_F(Floppy, ShowTellsWhatTheVariableNamesWhenItIsNoDisk) {
  fs::create_directories(dir_ / "drives");
  dir_.Write("drives/C", "a file, no directory");
  fs::create_directories(dir_ / "board");
  fs::create_symlink(dir_ / "gone.img", dir_ / "drives/B");
  const struct {
    std::string slot;
    int exit_code;
    std::string out, err;
  } cases[] = {
      {(dir_ / "board").string(), 0,
       "Drive A: is the directory " + (dir_ / "board").string() + ".\n", ""},
      {(dir_ / "drives/B").string(), 0,
       "Drive A: holds no disk: \"" + (dir_ / "drives/B").string() + "\" leads to \"" +
           (dir_ / "gone.img").string() + "\", which is not there.\n",
       ""},
      {(dir_ / "drives/C/A").string(), 1, "",
       "cannot look at DOS_DRIVE_A=" + (dir_ / "drives/C/A").string() + ": Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    env_["DOS_DRIVE_A"] = c.slot;
    const RunResult shown = Run({"show", "A:"});
    EXPECT_EQ(shown.exit_code, c.exit_code) << shown.err;
    EXPECT_EQ(shown.out, c.out);
    if (c.err.empty())
      EXPECT_EQ(shown.err, "");
    else
      EXPECT_NE(shown.err.find(c.err), std::string::npos) << shown.err;
  }
  const RunResult made = Run({"new", "A:", "disk.img"});
  EXPECT_EQ(made.exit_code, 1);
  EXPECT_NE(made.err.find(cases[2].err), std::string::npos) << made.err;
  EXPECT_FALSE(fs::exists(dir_ / "disk.img"));
}

TEST_F(Floppy, InsertPutsInOnlyAFatImage) {
  fat_testing::MakeImage(dir_ / "board.img");
  dir_.Write("notes.txt", "not a disk");
  const RunResult bad = Run({"insert", "A:", "notes.txt"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.err.find("holds no FAT file system"), std::string::npos) << bad.err;
  EXPECT_FALSE(fs::exists(fs::symlink_status(slot_)));
  const RunResult good = Run({"insert", "A:", "board.img"});
  EXPECT_EQ(good.exit_code, 0) << good.err;
  EXPECT_EQ(fs::read_symlink(slot_), dir_ / "board.img");
}

TEST_F(Floppy, WithoutTheVariableSaysWhatToSet) {
  env_.erase("DOS_DRIVE_A");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"show", "A:"}, {"new", "A:", "disk.img"}, {"eject", "a:"}}) {
    SCOPED_TRACE(args[0]);
    const RunResult result = Run(args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("floppy: drive A: is not mapped. Set DOS_DRIVE_A to a drive slot"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("export DOS_DRIVE_A="), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(dir_ / "disk.img"));
}

TEST_F(Floppy, NeverWritesOverAFileOrADirectoryDrive) {
  dir_.Write("taken.img", "precious");
  const RunResult over = Run({"new", "A:", "taken.img"});
  EXPECT_EQ(over.exit_code, 1);
  EXPECT_NE(over.err.find("is there already"), std::string::npos) << over.err;
  EXPECT_EQ(dir_.Read("taken.img"), "precious");
  EXPECT_FALSE(fs::exists(fs::symlink_status(slot_)));

  const RunResult label = Run({"new", "A:", "labelled.img", "MUCH TOO LONG"});
  EXPECT_EQ(label.exit_code, 1);
  EXPECT_NE(label.err.find("is not a volume label"), std::string::npos) << label.err;
  EXPECT_FALSE(fs::exists(dir_ / "labelled.img"));

  // A directory drive, or an image named directly, is the operator's own: left as it is.
  fs::create_directories(slot_);
  dir_.Write("drives/A/FILE.TXT", "kept");
  fat_testing::MakeImage(dir_ / "direct.img");
  for (const fs::path& drive : {slot_, dir_ / "direct.img"}) {
    SCOPED_TRACE(drive);
    env_["DOS_DRIVE_A"] = drive.string();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"new", "A:", "fresh.img"}, {"eject", "A:"}}) {
      const RunResult result = Run(args);
      EXPECT_EQ(result.exit_code, 1) << args[0];
      EXPECT_NE(result.err.find("DOS_DRIVE_A names"), std::string::npos) << result.err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "fresh.img"));
  }
  EXPECT_EQ(dir_.Read("drives/A/FILE.TXT"), "kept");
  EXPECT_TRUE(fs::is_regular_file(dir_ / "direct.img"));
  EXPECT_NE(Run({"show", "A:"}).out.find("a FAT12 image"), std::string::npos);
}

// The slot cannot take the link once the image is made (its directory cannot be made, or it
// refuses new entries): the run fails, and the new image goes again, so that nothing was
// changed and the same command works once the slot is mended.
TEST_F(Floppy, NewLeavesNoImageWhenTheSlotFailsLate) {
  const struct {
    const char* what;
    const char* slot;     // under dir_
    const char* blocker;  // a file, or a directory made read-only
    bool needs_unprivileged;
  } cases[] = {
      {"the slot's directory is under a file", "plain/A", "plain", false},
      {"the slot's directory takes no new entries", "locked/A", "locked/", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_unprivileged && ::geteuid() == 0) {
      std::cout << "skipped as root, who may write any directory: " << c.what << "\n";
      continue;
    }
    const std::string blocker = c.blocker;
    const fs::path blocked = dir_ / blocker.substr(0, blocker.find('/'));
    if (blocker.back() == '/') {
      fs::create_directories(blocked);
      fs::permissions(blocked, fs::perms::owner_read | fs::perms::owner_exec);
    } else {
      dir_.Write(blocker, "not a directory");
    }
    env_["DOS_DRIVE_A"] = (dir_ / c.slot).string();
    const RunResult failed = Run({"new", "A:", "late.img"});
    EXPECT_EQ(failed.exit_code, 1) << failed.out;
    EXPECT_NE(failed.err.find("floppy: cannot "), std::string::npos) << failed.err;
    EXPECT_FALSE(fs::exists(dir_ / "late.img")) << "the image was left behind";
    // Mended, the same command puts a blank image in.
    fs::permissions(blocked, fs::perms::owner_all);
    fs::remove_all(blocked);
    const RunResult again = Run({"new", "A:", "late.img"});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(fs::read_symlink(dir_ / c.slot), dir_ / "late.img");
    fs::remove(dir_ / "late.img");
  }
}

// The same with the link's own calls refused (by the fault library), where even root cannot
// get past the slot: the image made a moment before goes again, the slot keeps its image.
TEST_F(Floppy, NewLeavesNoImageWhenTheLinkCannotBePutIn) {
  for (const char* call : {"symlink", "rename"}) {
    SCOPED_TRACE(call);
    ASSERT_EQ(Run({"new", "A:", "first.img"}).exit_code, 0);
    std::map<std::string, std::string> failing = env_;
    failing.merge(testing_support::FailCallOfKind(dir_ / "faults", "floppy", call, "1", "EIO"));
    std::swap(env_, failing);
    const RunResult failed = Run({"new", "A:", "late.img"});
    std::swap(env_, failing);
    EXPECT_EQ(failed.exit_code, 1) << failed.out;
    EXPECT_NE(failed.err.find("Input/output error"), std::string::npos) << failed.err;
    EXPECT_FALSE(fs::exists(dir_ / "late.img")) << "the image was left behind";
    EXPECT_EQ(fs::read_symlink(slot_), dir_ / "first.img") << "the slot was changed";
    const RunResult again = Run({"new", "A:", "late.img"});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(fs::read_symlink(slot_), dir_ / "late.img");
    for (const char* image : {"first.img", "late.img"}) fs::remove(dir_ / image);
    fs::remove(slot_);
  }
}

// mformat exits 0 when the write of its boot sector fails: the image is read back before it
// counts as made, and one that is no blank floppy is removed, the drive left empty.
TEST_F(Floppy, NewKeepsNoImageThatMformatFailedToWrite) {
  for (const int error : {EIO, ENOSPC}) {
    SCOPED_TRACE(error);
    const auto fault = testing_support::FailWriteAt(dir_ / "faults", "mformat", 0, error);
    env_.insert(fault.begin(), fault.end());
    const RunResult made = Run({"new", "A:", "disk.img"});
    for (const auto& [name, value] : fault) env_.erase(name);
    EXPECT_EQ(made.exit_code, 1) << made.out;
    EXPECT_EQ(made.out, "");
    EXPECT_NE(made.err.find("mformat did not make \"" + (dir_ / "disk.img").string() +
                            "\" a blank floppy: "),
              std::string::npos)
        << made.err;
    EXPECT_NE(made.err.find("holds no FAT file system"), std::string::npos) << made.err;
    EXPECT_FALSE(fs::exists(dir_ / "disk.img"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(slot_)));
  }
  EXPECT_EQ(Run({"new", "A:", "disk.img"}).exit_code, 0);
  EXPECT_TRUE(fat_testing::CleanImage(dir_ / "disk.img"));
}

// Every byte of a label given to floppy new: the boot sector and the root's label entry hold
// exactly the label in capitals, with no long-name entry, or the label is refused and no image
// made.
TEST_F(Floppy, EveryByteOfALabelLandsAsItIsOrIsRefused) {
  int written = 0;
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    const char c = static_cast<char>(byte);
    const std::string label = std::string("A") + c + "B";
    SCOPED_TRACE("byte " + std::to_string(byte));
    fs::remove(dir_ / "label.img");
    const RunResult made = Run({"new", "A:", "label.img", label});
    const volume::ShortName promised = volume::ToVolumeLabel(label);
    if (!promised.ok()) {
      EXPECT_EQ(made.exit_code, 1);
      EXPECT_NE(made.err.find("is not a volume label"), std::string::npos) << made.err;
      EXPECT_FALSE(fs::exists(dir_ / "label.img"));
      continue;
    }
    ++written;
    ASSERT_EQ(made.exit_code, 0) << made.err;
    const std::string image = dir_.Read("label.img");
    const std::string padded = promised.name + std::string(11 - promised.name.size(), ' ');
    EXPECT_EQ(image.substr(43, 11), padded);        // the boot sector's copy
    EXPECT_EQ(image.substr(19 * 512, 11), padded);  // the root's label entry
    EXPECT_EQ(image[19 * 512 + 11], '\x08');        // a label, not a long-name part
  }
  // Letters, digits, the blank and the punctuation DOS takes, but for the apostrophe and "^".
  EXPECT_EQ(written, 26 * 2 + 10 + 1 + 14);
  for (const char* refused : {"IT'S", "A^B"}) EXPECT_FALSE(volume::ToVolumeLabel(refused).ok());
}

TEST_F(Floppy, RefusesWhatIsNoCommandOrDrive) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "no command given"},
      {{"format", "A:"}, "unknown command \"format\""},
      {{"show", "A:B"}, "\"A:B\" is not a drive"},
      {{"show", "1:"}, "\"1:\" is not a drive"},
      {{"new", "A:"}, "wrong number of arguments for \"new\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const RunResult result = Run(c.args);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
  }
}

}  // namespace
