// checkorder over a board on an image of the board's old hard disk: the directories searched,
// and the order file read, on a FAT drive; a report or list it would write there refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fat_image.hpp"
#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::CrLfLines;
using testing_support::RunResult;
using testing_support::TempDir;

class CheckorderOnFat : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
    // Directories 2 and 12 on drive N, the image; the list itself on drive R, a directory.
    std::string line(70, ' ');
    line.replace(1, 2, "02");
    line[27] = 'N';
    line.replace(39, 3, " 12");
    line[66] = 'N';
    dir_.Write("R/ARLO/DIRLIST", "Board\r\n\r\nDir  Title   Drive\r\n" + std::string(66, '-') +
                                     "\r\n\r\n" + line + "\r\n");
    fat_testing::MakeImage(board_);
    fat_testing::MakeDirectoryOnImage(board_, "::/2");
    fat_testing::MakeDirectoryOnImage(board_, "::/12");
    fat_testing::PutOnImage(board_, "::/2/BLOCKS.ZIP", "blocks");
    fat_testing::PutOnImage(board_, "::/12/TERMPROG.ZIP", "term");
    fat_testing::MakeImage(floppy_);
    fat_testing::PutOnImage(floppy_, "::/ORDER.TXT", kOrder);
    fs::create_directories(dir_ / "work");
    dir_.Write("work/order.txt", kOrder);
  }

  RunResult Check(const std::string& order, const std::string& found) {
    testing_support::RunSpec spec;
    spec.program = "checkorder";
    spec.args = {order, found};
    spec.cwd = dir_ / "work";
    spec.close_stdin = true;
    spec.env = {{"DOS_DRIVE_N", board_.string()},
                {"DOS_DRIVE_R", (dir_ / "R").string()},
                {"DOS_DRIVE_A", floppy_.string()}};
    return testing_support::Run(spec);
  }

  const std::string kOrder = CrLfLines({"blocks.zip", "TermProg.Zip", "NOSUCH.ZIP"});
  const std::string kFound = CrLfLines({"blocks.zip", "2", "TermProg.Zip", "12"});
  TempDir dir_;
  fs::path board_ = dir_ / "board.img";
  fs::path floppy_ = dir_ / "floppy.img";
};

TEST_F(CheckorderOnFat, FindsTheBoardsFilesOnAnImageCaseBlind) {
  const struct {
    const char* what;
    std::string order;
  } cases[] = {
      {"the order on the host", "order.txt"},
      {"the order read off an image", "A:\\order.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "work/found.lst");
    fs::remove(dir_ / "work/findfil.not");
    const RunResult run = Check(c.order, "found.lst");
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(dir_.Read("work/found.lst"), kFound);
    EXPECT_EQ(run.err.find("not there"), std::string::npos) << run.err;
    const std::string report = dir_.Read("work/findfil.not");
    EXPECT_NE(report.find("NOSUCH.ZIP was not found."), std::string::npos) << report;
    EXPECT_EQ(report.find("BLOCKS"), std::string::npos) << report;
  }
}

TEST_F(CheckorderOnFat, AListWrittenOntoAnImageStopsSayingWhatWorksThere) {
  const RunResult run = Check("order.txt", "A:\\FOUND.LST");
  EXPECT_EQ(run.exit_code, 5) << run.out << run.err;
  EXPECT_NE(run.out.find("Runtime error 005"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("holds a FAT disk: there, files are only copied on and off"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(fat_testing::NamesOnImage(floppy_), std::vector<std::string>{"ORDER.TXT"});
  std::string report;
  EXPECT_TRUE(fat_testing::CleanImage(floppy_, &report)) << report;
}

// On an image as on the host: a file that is not there is file not found, a directory that is
// not there (or a file where a directory should be) path not found.
TEST_F(CheckorderOnFat, AMissingOrderOrDirectoryIsTheSameErrorOnAnImageAsOnTheHost) {
  const struct {
    const char* order;
    int exit_code;
    const char* says;
  } cases[] = {
      {"A:\\NOSUCH.TXT", 2, "no such file"},
      {"NOSUCH.TXT", 2, "no such file"},
      {"A:\\NODIR\\ORDER.TXT", 3, "directory \"NODIR\" does not exist"},
      {"NODIR\\ORDER.TXT", 3, "directory \"NODIR\" does not exist"},
      {"A:\\ORDER.TXT\\X.TXT", 3, "\"ORDER.TXT\" is not a directory"},
      {"order.txt\\X.TXT", 3, "\"order.txt\" is not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    const RunResult run = Check(c.order, "found.lst");
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(dir_.Exists("work/found.lst"));
  }
}

}  // namespace
