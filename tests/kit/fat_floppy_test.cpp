// A real FAT floppy: a 1.44 MB image made with mkfs.fat and mounted through FUSE (fusefat).
// FAT has no unnamed files and cannot keep permission bits, folds letter case itself, and
// this driver reports a full disk as "operation not permitted" after a short write. The
// interpreter's copy and the copier's check must still hold: a copy arrives whole or not at
// all, under its own name only.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunSpec;
using testing_support::TempDir;
using testing_support::WriteFile;

std::string Bytes(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 % 251);
  return bytes;
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

bool Found(const char* program) {
  const std::string probe = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// One mounted floppy image; unmounted at the end.
class Floppy {
 public:
  explicit Floppy(const fs::path& under) : image_(under / "floppy.img"), mount_(under / "mnt") {
    fs::create_directories(mount_);
    const std::string make = "mkfs.fat -C " + image_.string() + " 1440 >/dev/null 2>&1";
    const std::string mount =
        "fusefat -o rw+ " + image_.string() + " " + mount_.string() + " >/dev/null 2>&1";
    mounted_ = std::system(make.c_str()) == 0 && std::system(mount.c_str()) == 0;
  }
  ~Floppy() {
    if (mounted_) [[maybe_unused]]
      int ignored = std::system(("fusermount -u " + mount_.string() + " >/dev/null 2>&1").c_str());
  }
  Floppy(const Floppy&) = delete;
  Floppy& operator=(const Floppy&) = delete;
  bool mounted() const { return mounted_; }
  const fs::path& path() const { return mount_; }

 private:
  fs::path image_;
  fs::path mount_;
  bool mounted_ = false;
};

// Why a floppy cannot be had here, or "" when it can.
std::string WhyNoFloppy() {
  if (!Found("mkfs.fat")) return "mkfs.fat is not installed (Debian package dosfstools)";
  if (!Found("fusefat")) return "fusefat is not installed (Debian package fusefat)";
  if (!Found("fusermount")) return "fusermount is not installed (Debian package fuse)";
  if (::access("/dev/fuse", R_OK | W_OK) != 0) return "FUSE is not allowed here (/dev/fuse)";
  return "";
}

class FatFloppy : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = WhyNoFloppy();
    if (!why.empty()) GTEST_SKIP() << why;
    first_ = std::make_unique<Floppy>(dir_.path() / "first");
    if (!first_->mounted()) GTEST_SKIP() << "the FAT image could not be mounted (FUSE refused)";
    fs::create_directories(dir_.path() / "work");
    fs::create_directories(dir_.path() / "board" / "1");
  }

  fs::path Board(const std::string& name) const { return dir_.path() / "board" / "1" / name; }

  testing_support::RunResult Interpreter(const std::string& line) {
    RunSpec spec;
    spec.program = "COMMAND.COM";
    spec.args = {"/c " + line};
    spec.cwd = dir_.path() / "work";
    spec.env = {{"DOS_DRIVE_N", (dir_.path() / "board").string()},
                {"DOS_DRIVE_A", first_->path().string()}};
    spec.close_stdin = true;
    return testing_support::Run(spec);
  }

  TempDir dir_;
  std::unique_ptr<Floppy> first_;
};

TEST_F(FatFloppy, CopyArrivesUnderItsNameAloneThoughThePermissionsCannotBeKept) {
  const std::string game = Bytes(30000, 'g');
  WriteFile(Board("GAME.ZIP"), game);
  fs::permissions(Board("GAME.ZIP"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const auto result = Interpreter("copy N:\\1\\GAME.ZIP A:");
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(result.out, "        1 file(s) copied\r\n");
  // The hidden temporary name is gone: the floppy holds the copy and nothing else.
  EXPECT_EQ(Names(first_->path()), std::set<std::string>{"GAME.ZIP"});
  EXPECT_EQ(ReadFile(first_->path() / "GAME.ZIP"), game);
}

TEST_F(FatFloppy, AFileInAnotherLetterCaseIsReplaced) {
  WriteFile(first_->path() / "GAME.ZIP", "old copy");
  WriteFile(Board("game.zip"), "new copy");
  const auto result = Interpreter("copy N:\\1\\game.zip A:");
  EXPECT_EQ(result.exit_code, 0) << result.out;
  const auto names = Names(first_->path());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(ReadFile(first_->path() / *names.begin()), "new copy");
}

TEST_F(FatFloppy, AFullFloppyLeavesNothingPartialAndSaysSo) {
  const std::string kept = Bytes(1200 * 1024, 'k');
  WriteFile(first_->path() / "KEPT.ZIP", kept);
  WriteFile(Board("BIG.ZIP"), Bytes(400 * 1024, 'b'));
  for (const std::string destination : {"A:", "A:\\KEPT.ZIP"}) {
    const auto result = Interpreter("copy N:\\1\\BIG.ZIP " + destination);
    EXPECT_EQ(result.exit_code, 1) << destination;
    EXPECT_EQ(result.out, "Insufficient disk space\r\n        0 file(s) copied\r\n") << destination;
    EXPECT_EQ(Names(first_->path()), std::set<std::string>{"KEPT.ZIP"}) << destination;
    EXPECT_EQ(ReadFile(first_->path() / "KEPT.ZIP"), kept) << destination;
  }
}

// The copier puts what fits on the first floppy, asks for a new disk when the next file does
// not fit, and puts that same file on the second floppy.
TEST_F(FatFloppy, TheCopierAsksForANewDiskAndCopiesTheSameFileThere) {
  Floppy second(dir_.path() / "second");
  ASSERT_TRUE(second.mounted());
  const std::string one = Bytes(900 * 1024, '1');
  const std::string two = Bytes(900 * 1024, '2');
  WriteFile(Board("ONE.ZIP"), one);
  WriteFile(Board("TWO.ZIP"), two);
  const fs::path work = dir_.path() / "work";
  WriteFile(work / "DIRLIST",
            "\r\n\r\n\r\n\r\n\r\n"
            " 01 Files                  N\r\n");
  WriteFile(work / "order", "ONE.ZIP\r\n1\r\nTWO.ZIP\r\n1\r\n");
  fs::create_symlink(testing_support::BinPath("COMMAND.COM"), work / "COMMAND.COM");

  RunSpec spec;
  spec.program = "copyorder";
  spec.cwd = work;
  spec.env = {{"DOS_DRIVE_N", (dir_.path() / "board").string()}, {"TOOLKIT_PAUSE_SCALE", "0"}};
  spec.input = "1\norder\n" + first_->path().string() + "\n" + second.path().string() + "\n";
  const auto result = testing_support::Run(spec);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_NE(result.err.find("Out of space, enter new disk."), std::string::npos) << result.err;

  EXPECT_EQ(Names(first_->path()), std::set<std::string>{"ONE.ZIP"});
  EXPECT_EQ(ReadFile(first_->path() / "ONE.ZIP"), one);
  EXPECT_EQ(Names(second.path()), std::set<std::string>{"TWO.ZIP"});
  EXPECT_EQ(ReadFile(second.path() / "TWO.ZIP"), two);
  const std::string list = ReadFile(work / "files.lst");
  const std::string dashes(64, '-');
  const std::string body = dashes + "\r\nONE.ZIP              [Dir 1]  is on disk #1\r\n" + dashes +
                           "\r\nTWO.ZIP              [Dir 1]  is on disk #2\r\n" + dashes + "\r\n";
  ASSERT_GE(list.size(), body.size());
  EXPECT_EQ(list.substr(list.size() - body.size()), body);
}

}  // namespace
