// floppy stopped (SIGTERM, a hang-up, Ctrl-C) at the moments where it holds something made for
// itself: the new image while it is written, formatted and synced, the slot's new link before
// its rename. Whichever, the drive holds the disk it held or the one asked for, and nothing
// else is left: no image that is in no drive, no link beside the slot. A SIGKILL at the rename
// may leave that link, which no later floppy command minds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fat_image.hpp"
#include "fault_library.hpp"
#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::RunResult;
using testing_support::TempDir;

// What a directory holds, by relative path: a link's target, or a file's size and bytes' hash
// ("blank image" for the new image when fsck.fat finds it clean).
using Tree = std::map<std::string, std::string>;

Tree Snapshot(const fs::path& root) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    if (entry.is_symlink()) {
      tree[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      const std::string bytes = testing_support::ReadFile(entry.path());
      tree[name] = std::to_string(bytes.size()) + " bytes, hash " +
                   std::to_string(std::hash<std::string>{}(bytes));
      if (name == "disk2.img" && fat_testing::CleanImage(entry.path())) tree[name] = "blank image";
    }
  }
  return tree;
}

std::string Shown(const Tree& tree) {
  std::string text;
  for (const auto& [name, what] : tree) text += "\n  " + name + ": " + what;
  return text;
}

class FloppyStopped : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
    fat_testing::MakeImage(template_ / "floppy.img");
  }

  // A fresh case: first.img in the slot drives/A, second.img beside it.
  void SetUpCase(const TempDir& dir) const {
    fs::create_directories(dir / "drives");
    for (const char* image : {"first.img", "second.img"})
      fs::copy_file(template_ / "floppy.img", dir / image);
    fs::create_symlink(dir / "first.img", dir / "drives/A");
  }

  static RunResult Run(const TempDir& dir, std::vector<std::string> args,
                       std::map<std::string, std::string> env = {}) {
    testing_support::RunSpec spec;
    spec.program = "floppy";
    spec.args = std::move(args);
    spec.cwd = dir.path();
    spec.close_stdin = true;
    spec.env = std::move(env);
    spec.env["DOS_DRIVE_A"] = (dir / "drives/A").string();
    return testing_support::Run(spec);
  }

  // floppy `args` with `signal` sent to it at its first call of `call`; the moment must come.
  static RunResult RunStopped(const TempDir& dir, const std::vector<std::string>& args,
                              const std::string& call, int signal) {
    const fs::path faults = dir.path().parent_path() / (dir.path().filename().string() + ".faults");
    const RunResult run =
        Run(dir, args, testing_support::SignalAtFirstCall(faults, "floppy", call, signal));
    EXPECT_TRUE(fs::exists(faults / "fired")) << "floppy made no " << call << " call";
    fs::remove_all(faults);
    return run;
  }

  TempDir template_;
};

// What a stop at a moment leaves: the drive as it was (the image removed), or the change
// made, the stop taken once the new link is in place.
enum class Left { kAsItWas, kChanged, kEither };

struct Moment {
  const char* call;  // floppy's first call of this function
  Left left;
};

struct Command {
  std::vector<std::string> args;
  std::vector<Moment> moments;
  const char* in_drive;  // the image in the slot once it is done ("" none)
};

const Command kCommands[] = {
    // The image being written, formatted (mformat started) and synced; the slot's new link
    // made, and renamed over the slot.
    {{"new", "A:", "disk2.img"},
     {{"write", Left::kAsItWas},
      {"posix_spawnp", Left::kAsItWas},
      {"fsync", Left::kAsItWas},
      {"symlink", Left::kChanged},
      {"rename", Left::kChanged}},
     "disk2.img"},
    {{"insert", "A:", "second.img"},
     {{"symlink", Left::kChanged}, {"rename", Left::kChanged}},
     "second.img"},
    // One call: a stop before it is taken there, a Ctrl-C noted at it comes too late.
    {{"eject", "A:"}, {{"unlink", Left::kEither}}, ""},
};

TEST_F(FloppyStopped, LeavesTheDriveAsItWasOrChangedAndNothingElse) {
  for (const Command& command : kCommands) {
    for (const Moment& moment : command.moments) {
      for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(command.args[0] + " stopped by signal " + std::to_string(signal) + " at " +
                     moment.call);
        const TempDir dir;
        SetUpCase(dir);
        const Tree before = Snapshot(dir.path());
        Tree done = before;
        done.erase("drives/A");
        if (*command.in_drive != '\0') done["drives/A"] = "-> " + (dir / command.in_drive).string();
        if (command.args[0] == "new") done["disk2.img"] = "blank image";
        const RunResult run = RunStopped(dir, command.args, moment.call, signal);
        const Tree after = Snapshot(dir.path());
        const bool unchanged = after == before;
        if (moment.left == Left::kAsItWas)
          EXPECT_TRUE(unchanged) << "the drive is not as it was:" << Shown(after);
        else if (moment.left == Left::kChanged)
          EXPECT_EQ(after, done) << "the change is not made as asked:" << Shown(after);
        else
          EXPECT_TRUE(unchanged || after == done)
              << "neither the drive as it was nor the change, but:" << Shown(after);
        if (signal == SIGINT) {
          // Ctrl-C stops floppy before it changes the drive; once it has, the change is told.
          EXPECT_EQ(run.exit_code, unchanged ? 255 : 0) << run.err;
          if (unchanged) { EXPECT_EQ(run.err, "^C\n"); }
        } else {
          EXPECT_EQ(run.signal, signal) << "exit " << run.exit_code << ": " << run.err;
        }
      }
    }
  }
}

// SIGKILL between the new link and its rename leaves the link beside the slot, the drive as
// it was: every later floppy command passes it by.
TEST_F(FloppyStopped, AKilledRunsLinkDisturbsNoLaterCommand) {
  for (const char* command : {"new", "insert"}) {
    SCOPED_TRACE(command);
    const TempDir dir;
    SetUpCase(dir);
    const std::vector<std::string> args =
        command == std::string("new") ? std::vector<std::string>{"new", "A:", "disk2.img"}
                                      : std::vector<std::string>{"insert", "A:", "second.img"};
    EXPECT_EQ(RunStopped(dir, args, "rename", SIGKILL).signal, SIGKILL);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir / "drives"))
      if (entry.path().filename() != "A") left.push_back(entry.path().filename().string());
    ASSERT_EQ(left.size(), 1u) << Shown(Snapshot(dir.path()));
    EXPECT_EQ(left[0].rfind(".A.new", 0), 0u) << left[0];
    EXPECT_EQ(fs::read_symlink(dir / "drives/A"), dir / "first.img");

    const RunResult shown = Run(dir, {"show", "A:"});
    EXPECT_EQ(shown.exit_code, 0) << shown.err;
    EXPECT_EQ(shown.out.rfind("Drive A: holds " + (dir / "first.img").string(), 0), 0u)
        << shown.out;
    const RunResult made = Run(dir, {"new", "A:", "disk3.img"});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    EXPECT_EQ(fs::read_symlink(dir / "drives/A"), dir / "disk3.img");
    const RunResult inserted = Run(dir, {"insert", "A:", "second.img"});
    EXPECT_EQ(inserted.exit_code, 0) << inserted.err;
    EXPECT_EQ(fs::read_symlink(dir / "drives/A"), dir / "second.img");
    const RunResult ejected = Run(dir, {"eject", "A:"});
    EXPECT_EQ(ejected.exit_code, 0) << ejected.err;
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "drives/A")));
  }
}

}  // namespace
