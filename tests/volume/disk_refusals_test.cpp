// Copies with a FAT disk at one end that cannot be made, as an operator meets them: a full root
// directory on the floppy when the copy must go beside the file it replaces, a temporary
// directory (TMPDIR) that is not there when a file is read off a disk, and a floppy in a drive
// that is write-protected. Each is told as what it is, and leaves every disk as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fat_image.hpp"
#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using fat_testing::Failed;
using testing_support::CrLfLines;
using testing_support::RunResult;
using testing_support::TempDir;

constexpr int kRootEntries = 224;  // a 1.44 MB floppy's root directory

class DiskRefusals : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
    fat_testing::MakeImage(floppy_);
    fat_testing::MakeImage(other_);
    fat_testing::PutOnImage(other_, "::/GAME.ZIP", "new game");
    dir_.Write("board/GAME.ZIP", "new game");
    env_ = {{"DOS_DRIVE_A", floppy_.string()},
            {"DOS_DRIVE_B", (dir_ / "board").string()},
            {"DOS_DRIVE_C", other_.string()}};
  }

  RunResult Run(const std::string& program, std::vector<std::string> args) {
    testing_support::RunSpec spec;
    spec.program = program;
    spec.args = std::move(args);
    spec.cwd = dir_.path();
    spec.close_stdin = true;
    spec.env = env_;
    return testing_support::Run(spec);
  }

  void ExpectClean(const fs::path& image) {
    std::string report;
    EXPECT_TRUE(fat_testing::CleanImage(image, &report)) << report;
  }

  TempDir dir_;
  fs::path floppy_ = dir_ / "a.img";
  fs::path other_ = dir_ / "c.img";
  std::map<std::string, std::string> env_;
};

// The copy is written beside the file it replaces, which goes only once the copy is whole: with
// every slot of the root taken there is no room for it, and the older file stays.
TEST_F(DiskRefusals, AFileReplacedInAFullRootIsACreationErrorAndTheOlderFileStays) {
  fat_testing::PutOnImage(floppy_, "::/GAME.ZIP", "old game");
  for (int i = 1; i < kRootEntries; ++i)
    fat_testing::PutOnImage(floppy_, "::/F" + std::to_string(i), "");
  const fs::path full = dir_ / "full.img";
  fs::copy_file(floppy_, full);
  const struct {
    const char* what;
    const char* source;
    const char* dest;
  } cases[] = {
      {"a file of the board", "B:\\GAME.ZIP", "A:"},
      {"a file of another disk", "C:\\GAME.ZIP", "A:\\GAME.ZIP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult result =
        Run("COMMAND.COM", {"/c copy " + std::string(c.source) + " " + c.dest});
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_EQ(result.out, Failed({"The root directory of drive A: is full; nothing was copied.",
                                  "File creation error"}));
    EXPECT_EQ(fat_testing::ReadFromImage(floppy_, "::/GAME.ZIP"), "old game");
    EXPECT_EQ(testing_support::ReadFile(floppy_), testing_support::ReadFile(full));
  }
  ExpectClean(other_);
}

// A file read off a disk is copied into a file of the temporary directory first: where that
// directory is not there, the copy off is a read fault, and an order read off a disk stops the
// run, each naming the directory.
TEST_F(DiskRefusals, ATemporaryDirectoryThatIsNotThereIsTold) {
  fat_testing::PutOnImage(floppy_, "::/ORDER.TXT", CrLfLines({"GAME.ZIP"}));
  dir_.Write("R/ARLO/DIRLIST", "");
  env_["DOS_DRIVE_R"] = (dir_ / "R").string();
  const std::string missing = (dir_ / "no-tmp").string();
  env_["TMPDIR"] = missing;
  const std::string cannot = "cannot be staged in " + missing + ": No such file or directory";

  const RunResult copied = Run("COMMAND.COM", {"/c copy A:\\ORDER.TXT B:"});
  EXPECT_EQ(copied.exit_code, 1) << copied.out << copied.err;
  EXPECT_EQ(copied.out, Failed({"The copy " + cannot + "; nothing was copied.", "Read fault"}));
  EXPECT_FALSE(fs::exists(dir_ / "board/ORDER.TXT"));

  const RunResult checked = Run("checkorder", {"A:\\ORDER.TXT", "found.lst"});
  EXPECT_EQ(checked.exit_code, 3) << checked.out << checked.err;
  EXPECT_NE(checked.out.find("Runtime error 003"), std::string::npos) << checked.out;
  EXPECT_NE(checked.err.find("cannot make a file in " + missing +
                             " to read it into: No such file or directory"),
            std::string::npos)
      << checked.err;
  EXPECT_FALSE(fs::exists(dir_ / "found.lst"));
  ExpectClean(floppy_);
}

// A block device whose medium is write-protected (here a read-only loop device over an image,
// as root): the copy is refused before mtools writes, and the disk is still listed.
TEST_F(DiskRefusals, AWriteProtectedFloppyInADriveIsNotWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root attaches a loop device";
  const RunResult attached = fat_testing::RunTool("losetup", {"-r", "-f", "--show", floppy_});
  if (attached.exit_code != 0) GTEST_SKIP() << "no loop device here: " << attached.err;
  const std::string device = attached.out.substr(0, attached.out.find('\n'));
  struct Detach {
    std::string device;
    ~Detach() { fat_testing::RunTool("losetup", {"-d", device}); }
  } detach{device};
  env_["DOS_DRIVE_A"] = device;
  const std::string before = testing_support::ReadFile(floppy_);

  const RunResult refused = Run("COMMAND.COM", {"/c copy B:\\GAME.ZIP A:"});
  EXPECT_EQ(refused.exit_code, 1) << refused.out << refused.err;
  EXPECT_EQ(refused.out, Failed({"Drive A: the disk in the drive is write-protected; nothing "
                                 "was copied.",
                                 "Access denied"}));
  const RunResult shown = Run("floppy", {"show", "A:"});
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_NE(shown.out.find("Drive A: holds " + device + ", a FAT12 device (write-protected)"),
            std::string::npos)
      << shown.out;
  EXPECT_EQ(testing_support::ReadFile(floppy_), before);
}

}  // namespace
