// Who writes a FAT volume, and how a copy onto one ends: the mtools programs that run (the
// system's, never one found through the caller's PATH), one writer per volume at a time, a
// copy stopped by SIGTERM or SIGHUP, and a copy whose flush to the medium fails. After every
// case the image is clean (fsck.fat -n) and holds, under the copy's name, the old file whole,
// the new one whole or nothing, and never a temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fat_image.hpp"
#include "fault_library.hpp"
#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using fat_testing::Bytes;
using fat_testing::NamesOnImage;
using fat_testing::ReadFromImage;
using testing_support::CrLfLines;
using testing_support::RunResult;
using testing_support::TempDir;

using fat_testing::Failed;
using fat_testing::kCopied;

// A name of the interpreter's temporary files (~CPxxxxx.$$$) on the image.
bool HasTemporary(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (name.rfind("~CP", 0) == 0) return true;
  return false;
}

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

  // The interpreter that can have a library preloaded, with `tool` started as `script`.
  void SwapTool(testing_support::RunSpec& spec, const std::string& tool,
                const std::string& script) const {
    const fs::path path = dir_.Write("tools/" + tool, "#!/bin/sh\n" + script);
    fs::permissions(path, fs::perms::owner_all);
    spec.program = "COMMAND.COM.interposable";
    spec.env["LD_PRELOAD"] = TOOL_SWAP_LIBRARY;
    spec.env["TOOL_SWAP"] = tool + "=" + path.string();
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
  for (const fs::path& planted : {dir_ / "planted/mcopy", dir_ / "planted/mdir", dir_ / "mcopy",
                                  dir_ / "mdir", dir_ / "mren"}) {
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

// While another program holds the volume for writing, a copy waits for it, saying who holds
// it; when it does not let go, the copy gives up without writing a byte.
TEST_F(FatWriter, ASecondWriterSaysWhoHoldsTheVolumeAndWritesNothing) {
  fat_testing::MakeDirectoryOnImage(image_, "::/ORDER");
  const std::string before = testing_support::ReadFile(image_);
  const int held = ::open(image_.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  env_["TOOLKIT_PAUSE_SCALE"] = "0";
  const std::string holder = "volume_tests (process " + std::to_string(::getpid()) + ")";
  for (const char* dest : {"A:", "A:\\ORDER", "A:\\NEW.ZIP"}) {
    SCOPED_TRACE(dest);
    const RunResult result = testing_support::Run(CopySpec(dest));
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, Failed({"Drive A: is in use by " + holder + "; nothing was copied.",
                                  "Access denied"}));
    EXPECT_NE(result.err.find("COMMAND.COM: drive A: in use by " + holder + "; waiting"),
              std::string::npos)
        << result.err;
  }
  EXPECT_TRUE(testing_support::ReadFile(image_) == before) << "the image was written";
  ::close(held);
  EXPECT_EQ(testing_support::Run(CopySpec()).out, kCopied);
  ExpectClean();
}

// Two copiers, each in its working directory, copying onto one image at the same moment: one
// writes while the other waits, round after round, new names and names already there alike.
TEST_F(FatWriter, TwoCopiesAtOnceOntoOneImageLeaveItClean) {
  fs::remove(image_);
  fat_testing::MakeImage(image_, 2880);  // room for every round's files
  fat_testing::MakeDirectoryOnImage(image_, "::/ORDER");
  const fs::path desks[2] = {dir_ / "desk1", dir_ / "desk2"};
  for (const fs::path& desk : desks) fs::create_directories(desk);
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Every pair of names copied twice, new and then over itself; into the root, then into
    // the directory.
    const std::string names = "R" + std::to_string(round / 2);
    const std::string dest = round % 4 < 2 ? "A:" : "A:\\ORDER";
    const std::string on_image = round % 4 < 2 ? "::/" : "::/ORDER/";
    std::string bytes[2];
    std::future<RunResult> runs[2];
    for (int side = 0; side < 2; ++side) {
      const std::string name = names + (side == 0 ? "A" : "B") + ".BIN";
      bytes[side] = Bytes(90000 + 7000 * side + round, static_cast<unsigned>(round * 2 + side));
      dir_.Write("board/12/" + name, bytes[side]);
      testing_support::RunSpec spec = CopySpec(dest, desks[side]);
      spec.args = {"/c copy N:\\12\\" + name + " " + dest};
      runs[side] = std::async(std::launch::async, [spec] { return testing_support::Run(spec); });
    }
    for (int side = 0; side < 2; ++side) {
      const RunResult result = runs[side].get();
      EXPECT_EQ(result.out, kCopied) << result.err;
      EXPECT_TRUE(ReadFromImage(image_, on_image + names + (side == 0 ? "A" : "B") + ".BIN") ==
                  bytes[side]);
    }
    ExpectClean();
    if (HasFailure()) break;
  }
}

// Where the interpreter is stopped by SIGTERM or SIGHUP while an mtools command of its copy
// runs, it ends only after that command has, and leaves under the name the old file whole or,
// once the rename is made, the new one whole; never a new name the copier was not told of, and
// never a temporary file.
TEST_F(FatWriter, AStopDuringTheCopyLeavesTheOldFileOrTheNewOneWholeAndNoTemporary) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // an mtools command left running comes here
  fat_testing::MakeDirectoryOnImage(image_, "::/ORDER");
  const std::string old_game = "the old GAME.ZIP";
  enum class Left { kNothing, kOld, kNew };
  const struct {
    const char* dest;
    const char* tool;  // the command during which the stop comes
    bool old_there;
    Left left;
  } cases[] = {
      {"A:", "mcopy", false, Left::kNothing},         // straight under the name
      {"A:\\ORDER", "mcopy", false, Left::kNothing},  // through a temporary name
      {"A:\\ORDER", "mren", false, Left::kNothing},
      {"A:", "mcopy", true, Left::kOld},
      {"A:", "mren", true, Left::kNew},
      {"A:\\ORDER", "mren", true, Left::kNew},
  };
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.dest) + " " + c.tool + (c.old_there ? " over the old file" : "") +
                   " signal " + std::to_string(signal_number));
      const std::string directory = std::string(c.dest) == "A:" ? "::/" : "::/ORDER/";
      fat_testing::RunTool("mdel", {"-i", image_.string(), directory + "GAME.ZIP"});
      if (c.old_there) fat_testing::PutOnImage(image_, directory + "GAME.ZIP", old_game);
      testing_support::RunSpec spec = CopySpec(c.dest);
      SwapTool(spec, c.tool,
               "kill -" + std::to_string(signal_number) + " $PPID\nexec /usr/bin/" + c.tool +
                   " \"$@\"\n");
      const RunResult result = testing_support::Run(spec);
      EXPECT_EQ(result.signal, signal_number) << result.out << result.err;
      int status = 0;
      const pid_t left_running = ::waitpid(-1, &status, WNOHANG);
      EXPECT_EQ(left_running, -1) << "an mtools command outlived the interpreter";
      while (::waitpid(-1, &status, 0) > 0) {}
      const std::vector<std::string> names = NamesOnImage(image_, directory);
      EXPECT_FALSE(HasTemporary(names)) << ::testing::PrintToString(names);
      const bool there = std::find(names.begin(), names.end(), "GAME.ZIP") != names.end();
      EXPECT_EQ(there, c.left != Left::kNothing) << ::testing::PrintToString(names);
      if (c.left != Left::kNothing) {
        EXPECT_EQ(ReadFromImage(image_, directory + "GAME.ZIP"),
                  c.left == Left::kOld ? old_game : game_);
      }
      ExpectClean();
    }
  }
}

// The interpreter's calls failed one at a time (tool_swap.c): the image's flush (fdatasync)
// and the wait for an mtools command. A copy not known to be on the disk does not stay under a
// name the disk did not hold; a file it replaces is left as it was, or, once the rename is
// made, the message says that the name holds the new copy.
TEST_F(FatWriter, ACopyNotKnownToBeOnTheDiskIsNotLeftAsIfItWere) {
  fat_testing::MakeDirectoryOnImage(image_, "::/ORDER");
  const std::string old_game = "the old GAME.ZIP";
  const std::string kNotFlushed =
      "Drive A: the copy may not have reached the disk: Input/output error; ";
  const std::string kRemoved = kNotFlushed + "it was removed.";
  enum class Left { kNothing, kOld, kNew };
  const struct {
    const char* dest;
    bool old_there;
    const char* call;  // the interpreter's call that fails, and which one of its kind
    int nth;
    std::vector<std::string> said;
    Left left;
  } cases[] = {
      {"A:", false, "fdatasync", 1, {kRemoved}, Left::kNothing},
      {"A:\\ORDER", false, "fdatasync", 1, {kRemoved}, Left::kNothing},
      {"A:", true, "fdatasync", 1, {kNotFlushed + "nothing was copied."}, Left::kOld},
      {"A:",
       true,
       "fdatasync",
       2,
       {kNotFlushed + "GAME.ZIP is the new copy, which may not be whole on it."},
       Left::kNew},
      // mcopy, then mren (the listings are read in-process): its end cannot be learnt.
      {"A:\\ORDER",
       false,
       "waitpid",
       2,
       {"mren's end could not be learnt: No child processes"},
       Left::kNothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dest) + (c.old_there ? " over the old file, " : ", ") + c.call +
                 " " + std::to_string(c.nth));
    const std::string directory = std::string(c.dest) == "A:" ? "::/" : "::/ORDER/";
    const auto start = [&] {
      fat_testing::RunTool("mdel", {"-i", image_.string(), directory + "GAME.ZIP"});
      if (c.old_there) fat_testing::PutOnImage(image_, directory + "GAME.ZIP", old_game);
    };
    start();
    testing_support::RunSpec spec = CopySpec(c.dest);
    spec.program = "COMMAND.COM.interposable";
    // Only the interpreter's calls of that kind are counted: the others a run makes, which may
    // differ from run to run (a listing taken once more), change nothing of which one.
    spec.env.merge(testing_support::FailCallOfKind(
        dir_ / "faults", spec.program, c.call, std::to_string(c.nth),
        std::string(c.call) == "waitpid" ? "ECHILD" : "EIO"));
    const RunResult result = testing_support::Run(spec);
    EXPECT_EQ(result.exit_code, 1) << result.err;
    std::vector<std::string> said = c.said;
    said.push_back("File creation error");
    EXPECT_EQ(result.out, Failed(said));
    const std::vector<std::string> names = NamesOnImage(image_, directory);
    EXPECT_FALSE(HasTemporary(names)) << ::testing::PrintToString(names);
    const bool there = std::find(names.begin(), names.end(), "GAME.ZIP") != names.end();
    EXPECT_EQ(there, c.left != Left::kNothing) << ::testing::PrintToString(names);
    if (c.left != Left::kNothing) {
      EXPECT_EQ(ReadFromImage(image_, directory + "GAME.ZIP"),
                c.left == Left::kOld ? old_game : game_);
    }
    ExpectClean();
  }
}

}  // namespace
