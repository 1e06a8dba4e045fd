// Who writes a FAT volume, and how a copy onto one ends: the mtools programs that run (the
// system's, never one found through the caller's PATH), one writer per volume at a time, a
// copy stopped by SIGTERM or SIGHUP, and a copy whose flush to the medium fails. After every
// case the image is clean (fsck.fat -n) and holds, under the copy's name, the old file whole,
// the new one whole or nothing, and never a temporary file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fat_image.hpp"
#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using fat_testing::Bytes;
using fat_testing::NamesOnImage;
using fat_testing::ReadFromImage;
using testing_support::CrLfLines;
using testing_support::RunResult;
using testing_support::TempDir;

const std::string kCopied = CrLfLines({"        1 file(s) copied"});

class FatWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
    dir_.Write("board/12/GAME.ZIP", game_);
    fat_testing::MakeImage(image_);
    env_["DOS_DRIVE_N"] = (dir_ / "board").string();
    env_["DOS_DRIVE_A"] = image_.string();
  }

  testing_support::RunSpec CopySpec(const std::string& dest = "A:",
                                    const fs::path& cwd = {}) const {
    testing_support::RunSpec spec;
    spec.program = "COMMAND.COM";
    spec.args = {"/c copy N:\\12\\GAME.ZIP " + dest};
    spec.cwd = cwd.empty() ? dir_.path() : cwd;
    spec.close_stdin = true;
    spec.env = env_;
    return spec;
  }

  void ExpectClean() const {
    std::string report;
    EXPECT_TRUE(fat_testing::CleanImage(image_, &report)) << report;
  }

  TempDir dir_;
  fs::path image_ = dir_ / "a.img";
  std::string game_ = Bytes(40000);
  std::map<std::string, std::string> env_;
};

// A program named like an mtools command, earlier on PATH or in the working directory (a "."
// on PATH), is never run: the copy is the system's mcopy's.
TEST_F(FatWriter, MtoolsIsNeverFoundThroughThePath) {
  const fs::path marker = dir_ / "planted-ran";
  const std::string script = "#!/bin/sh\necho \"$0\" >> " + marker.string() + "\nexit 0\n";
  for (const fs::path& planted : {dir_ / "planted/mcopy", dir_ / "planted/mdir",
                                  dir_ / "mcopy", dir_ / "mdir", dir_ / "mren"}) {
    dir_.Write(fs::relative(planted, dir_.path()).string(), script);
    fs::permissions(planted, fs::perms::owner_all);
  }
  env_["PATH"] = (dir_ / "planted").string() + ":.:/usr/bin:/bin";
  for (const char* dest : {"A:", "A:\\RENAMED.ZIP"}) {  // one mcopy; mdir, mcopy and mren
    SCOPED_TRACE(dest);
    const RunResult result = testing_support::Run(CopySpec(dest));
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(result.out, kCopied);
  }
  EXPECT_FALSE(fs::exists(marker)) << testing_support::ReadFile(marker);
  EXPECT_EQ(ReadFromImage(image_, "::/GAME.ZIP"), game_);
  EXPECT_EQ(ReadFromImage(image_, "::/RENAMED.ZIP"), game_);
  ExpectClean();
}

}  // namespace
