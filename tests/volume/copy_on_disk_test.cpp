// COMMAND.COM's copy onto a FAT image judged from the disk itself: mcopy whose write of the
// image is lost (told as done, never written, as a medium that drops a write does) says nothing
// and exits 0, and the disk is damaged or the copy's bytes are not the file's. Such a copy is
// told as failed with what is wrong on which drive, and the disk is put back as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sstream>

#include "fat_image.hpp"
#include "fault_library.hpp"
#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::RunResult;
using testing_support::TempDir;

constexpr std::size_t kSize = 300000;
// A 1.44 MB image as mkfs.fat makes it: the boot sector, two FATs of 9 sectors, the root's 224
// entries, then the clusters, SUB's the first, the copy's from the second on.
constexpr long kSecondFat = 512 + 9 * 512;
constexpr long kData = 19 * 512 + 224 * 32;
constexpr long kCopyData = kData + 512;

class CopyOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
    fat_testing::MakeImage(blank_);
    fat_testing::MakeDirectoryOnImage(blank_, "::/SUB");
    dir_.Write("board/GAME.ZIP", bytes_);
  }

  RunResult Copy(const std::string& dest, const std::string& fault) {
    fs::copy_file(blank_, floppy_, fs::copy_options::overwrite_existing);
    return CopyOnto(dest, fault);
  }
  RunResult CopyOnto(const std::string& dest, const std::string& fault) {
    testing_support::RunSpec spec;
    spec.program = "COMMAND.COM";
    spec.args = {"/c copy B:\\GAME.ZIP " + dest};
    spec.cwd = dir_.path();
    spec.close_stdin = true;
    // "PROGRAM OFFSET ERRNO": that mtools command's write covering the byte fails (-1: lost),
    // by the fault library in the interpreter's build that can have it.
    if (!fault.empty()) {
      std::istringstream words(fault);
      std::string program;
      long at = 0;
      int error = 0;
      words >> program >> at >> error;
      spec.program = "COMMAND.COM.interposable";
      spec.env = testing_support::FailWriteAt(dir_ / "faults", program, at, error);
    }
    spec.env["DOS_DRIVE_A"] = floppy_.string();
    spec.env["DOS_DRIVE_B"] = (dir_ / "board").string();
    return testing_support::Run(spec);
  }

  TempDir dir_;
  fs::path blank_ = dir_ / "blank.img";
  fs::path floppy_ = dir_ / "a.img";
  std::string bytes_ = fat_testing::Bytes(kSize, 5);
};

TEST_F(CopyOnDisk, AWriteLostOnTheImageIsNoCopyAndTheDiskIsPutBack) {
  const struct {
    const char* name;
    long at;
    const char* said;
  } cases[] = {
      // mcopy writes both FATs at once: neither holds the copy's chain.
      {"the FATs", kSecondFat + 20,
       "The disk in drive A: is damaged: NAME contains a free cluster (3); fsck.fat can tell "
       "more."},
      {"the copy's bytes", kCopyData + 70000,
       "The copy on drive A: is not whole: NAME: the copy's bytes differ from the file copied, "
       "from byte 0."},
  };
  for (const auto& c : cases)
    for (const std::string dest : {"A:", "A:\\SUB"}) {
      SCOPED_TRACE(std::string(c.name) + " onto " + dest);
      const RunResult result = Copy(dest, "mcopy " + std::to_string(c.at) + " -1");
      EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
      // The copy is checked under the name it has then: its own in the root, a temporary one
      // (five letters drawn at random) in a directory.
      std::string said = c.said;
      if (const auto name_at = said.find("NAME"); name_at != std::string::npos)
        said.replace(name_at, 4, dest == "A:" ? "/GAME.ZIP" : "/SUB/~CP?????.$$$");
      std::string first_line = result.out.substr(0, result.out.find("\r\n"));
      if (const auto temporary = first_line.find("~CP"); temporary != std::string::npos)
        first_line.replace(temporary + 3, 5, "?????");
      EXPECT_EQ(first_line, said);
      EXPECT_NE(result.out.find("File creation error\r\n        0 file(s) copied\r\n"),
                std::string::npos)
          << result.out;
      // The copier sends the output to a file: the operator sees the line on standard error too.
      EXPECT_NE(result.err.find(said.substr(0, 30)), std::string::npos) << result.err;
      EXPECT_EQ(fat_testing::NamesOnImage(floppy_, "::/SUB"), std::vector<std::string>{});
      EXPECT_EQ(fat_testing::NamesOnImage(floppy_), std::vector<std::string>{"SUB"});
      std::string report;
      EXPECT_TRUE(fat_testing::CleanImage(floppy_, &report)) << report;
    }
  // Without the lost write the same copies arrive whole.
  for (const std::string dest : {"A:", "A:\\SUB"}) {
    SCOPED_TRACE(dest);
    EXPECT_EQ(Copy(dest, "").out, "        1 file(s) copied\r\n");
    EXPECT_EQ(fat_testing::ReadFromImage(floppy_, dest == "A:" ? "::/GAME.ZIP" : "::/SUB/GAME.ZIP"),
              bytes_);
  }
}

// A FAT32 volume keeps no copy of its tables to put back: a disk found damaged after the copy
// is left as it is, the copy's temporary file named, for fsck.fat to mend; a removal there
// would follow chains that may run into other files.
TEST_F(CopyOnDisk, ADamagedFat32DiskIsLeftAsItIs) {
  fat_testing::MakeImage(floppy_, 40000, {"-F", "32", "-s", "1"});
  const long first_fat = 32 * 512;  // after mkfs.fat's 32 reserved sectors
  const RunResult result = CopyOnto("A:", "mcopy " + std::to_string(first_fat + 20) + " -1");
  EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = result.out.find("\r\n", at)) != std::string::npos;
       at = end + 2)
    lines.push_back(result.out.substr(at, end - at));
  ASSERT_EQ(lines.size(), 5u) << result.out;
  const std::vector<std::string> names = fat_testing::NamesOnImage(floppy_);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].starts_with("~CP") && names[0].ends_with(".$$$")) << names[0];
  EXPECT_EQ(lines[0],
            "The disk in drive A: is damaged: copy 2 of its FAT differs from the first; fsck.fat "
            "can tell more.");
  EXPECT_EQ(lines[1], names[0] + " is left on the disk as it is, for fsck.fat to mend.");
  EXPECT_EQ(lines[3], "File creation error");
  std::string report;
  EXPECT_FALSE(fat_testing::CleanImage(floppy_, &report));
  EXPECT_NE(report.find("FATs differ"), std::string::npos) << report;
}

// Over an older file, and under a new name in a directory: the copy goes through a temporary
// name, and mren's write of the directory is lost (mren says nothing and exits 0). The name
// then holds the older file, which is said, or nothing, and the temporary file goes: nothing
// was copied.
TEST_F(CopyOnDisk, ARenameLostOnTheImageIsNoCopy) {
  constexpr long kRoot = 19 * 512;
  const std::string older = fat_testing::Bytes(1000, 9);
  fat_testing::PutOnImage(blank_, "::/GAME.ZIP", older);
  const struct {
    const char* name;
    const char* dest;
    long at;
    const char* said;
    const char* directory;
    std::vector<std::string> names;
    const char* left;  // what the name holds, said after mren's line
  } cases[] = {
      {"over an older file in the root",
       "A:",
       kRoot + 10,
       "The copy on drive A: is not whole: /GAME.ZIP is 1000 bytes, the file copied 300000.",
       "::/",
       {"GAME.ZIP", "SUB"},
       "GAME.ZIP is the older file, as it was.\r\n"},
      {"a new name in a directory",
       "A:\\SUB",
       kData + 10,
       "The copy on drive A: is not whole: /SUB/GAME.ZIP is not there.",
       "::/SUB",
       {},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = Copy(c.dest, "mren " + std::to_string(c.at) + " -1");
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_EQ(result.out, std::string(c.said) +
                              "\r\nmren said it renamed the copy, but did not; nothing was "
                              "copied.\r\n" +
                              c.left + "File creation error\r\n        0 file(s) copied\r\n");
    EXPECT_EQ(fat_testing::NamesOnImage(floppy_, c.directory), c.names);
    EXPECT_EQ(fat_testing::ReadFromImage(floppy_, "::/GAME.ZIP"), older);
    std::string report;
    EXPECT_TRUE(fat_testing::CleanImage(floppy_, &report)) << report;
  }
}

}  // namespace
