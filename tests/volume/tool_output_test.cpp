// An mtools command whose output cannot be read whole (a read or poll of its pipes that fails)
// is a failed run, never a shorter answer: a listing cut short would say a file is not there.
// The same holds for the listing read in-process, whose reads of the disk may fail. The faults
// are put into this process's own calls through the host table.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

#include "fat_image.hpp"
#include "host/system_calls.hpp"
#include "names/file_exists.hpp"
#include "names/names.hpp"
#include "names/names_in_directory.hpp"
#include "scoped_environment.hpp"
#include "volume/fat_volume.hpp"
#include "volume/mtools_runner.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Which read of a pipe (counted from 1), or which poll, fails, and with what; and how many
// were made. Every run makes at least three reads (the listing, then each pipe's end) and two
// polls, whatever the pieces the output comes in. One test at a time uses it.
struct PipeFault {
  int read_at = 0;
  int poll_at = 0;
  int error = EIO;
  int fails = 1;  // how many calls in a row fail from there
  int reads = 0;
  int polls = 0;
};

PipeFault& Fault() {
  static PipeFault fault;
  return fault;
}

bool IsPipe(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

bool Fires(int count, int at) { return at > 0 && count >= at && count < at + Fault().fails; }

ssize_t FailingRead(int fd, void* into, std::size_t size) {
  if (IsPipe(fd) && Fires(++Fault().reads, Fault().read_at)) {
    errno = Fault().error;
    return -1;
  }
  return host::Libc().read(fd, into, size);
}

int FailingPoll(pollfd* fds, nfds_t count, int timeout_ms) {
  if (Fires(++Fault().polls, Fault().poll_at)) {
    errno = Fault().error;
    return -1;
  }
  return host::Libc().poll(fds, count, timeout_ms);
}

// The read of the floppy's root directory (at byte 9,728) fails, as a bad sector's would.
constexpr off_t kRootAt = 19 * 512;
ssize_t FailingRootRead(int fd, void* into, std::size_t size, off_t offset) {
  if (offset == kRootAt) {
    errno = EIO;
    return -1;
  }
  return host::Libc().pread(fd, into, size, offset);
}

// The first wait for a child ends it, as another waiter of the process would, and fails.
pid_t WaitTakenElsewhere(pid_t pid, int* status, int options) {
  const pid_t ended = host::Libc().waitpid(pid, status, options);
  if (++Fault().polls != 1) return ended;
  errno = ECHILD;
  return -1;
}

class ToolOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
    // A listing of some 20 KB: mdir writes it to the pipe in several pieces.
    fat_testing::MakeImage(image_, 1440);
    fat_testing::MakeDirectoryOnImage(image_, "::/12");
    for (int i = 0; i < 200; ++i)
      fat_testing::PutOnImage(image_, "::/12/F" + std::to_string(i) + ".ZIP", "x");
    fat_testing::PutOnImage(image_, "::/12/LAST.ZIP", "last");
    Fault() = {};
  }

  TempDir dir_;
  fs::path image_ = dir_ / "board.img";
};

struct Case {
  const char* what;
  int read_at;
  int poll_at;
  int error;
  int fails;
};

constexpr Case kCases[] = {
    {"the first read of a pipe, EIO", 1, 0, EIO, 1},
    {"a later read of a pipe, ENOMEM", 3, 0, ENOMEM, 1},
    {"reads of a pipe failing on and on", 2, 0, EIO, 1000},
    {"the first poll, ENOMEM", 0, 1, ENOMEM, 1},
    {"the second poll, EIO", 0, 2, EIO, 1},
    {"polls failing on and on", 0, 2, ENOMEM, 1000},
};

// Each fault: the run has failed and says why, and mdir's listing of the volume is no answer
// (before, the listing came back without what followed the failed read, or the plain listing
// of the root alone, and LAST.ZIP was "not there").
TEST_F(ToolOutput, AFailedReadOrPollOfItsPipesIsAFailedRun) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    volume::FatVolume volume(image_.string());
    ASSERT_TRUE(volume.ok()) << volume.problem();
    volume::ToolRun run;
    std::string problem;
    {
      host::ScopedOverride calls;
      calls.calls().read = FailingRead;
      calls.calls().poll = FailingPoll;
      Fault() = {c.read_at, c.poll_at, c.error, c.fails, 0, 0};
      run = volume.Run("mdir", {"-/", "-a", "--", "::"});
      Fault() = {c.read_at, c.poll_at, c.error, c.fails, 0, 0};
      volume::VolumeListing by_mdir;
      problem = volume::ListWithMdir(volume, by_mdir);
    }
    EXPECT_FALSE(run.ok());
    EXPECT_TRUE(run.started);
    EXPECT_EQ(run.output_error, c.error);
    const std::string why = std::string("mdir's output could not be read: ") + strerror(c.error);
    EXPECT_EQ(run.Problem("mdir"), why);
    EXPECT_NE(problem.find(why), std::string::npos) << problem;
    // Taken whole once the calls are the system's again.
    volume::VolumeListing by_mdir;
    EXPECT_EQ(volume::ListWithMdir(volume, by_mdir), "");
    EXPECT_NE(by_mdir.FindDirectory("12"), nullptr);
    const volume::VolumeListing* listing = volume.Listing(problem);
    ASSERT_NE(listing, nullptr) << problem;
    const volume::VolumeDirectory* twelve = listing->FindDirectory("12");
    ASSERT_NE(twelve, nullptr);
    EXPECT_NE(listing->Find(*twelve, "LAST.ZIP"), nullptr);
  }
}

// A wait for mdir that fails is neither a success nor a signal's end, and mdir's listing is
// none (before, the plain listing of the root was taken for the whole volume).
TEST_F(ToolOutput, AFailedWaitIsAFailedRunAndNoListing) {
  volume::FatVolume volume(image_.string());
  ASSERT_TRUE(volume.ok()) << volume.problem();
  host::ScopedOverride calls;
  calls.calls().waitpid = WaitTakenElsewhere;
  const volume::ToolRun run = volume.Run("mdir", {"-/", "-a", "--", "::"});
  EXPECT_FALSE(run.ok());
  EXPECT_EQ(run.exit_code, -1);
  EXPECT_EQ(run.wait_error, ECHILD);
  EXPECT_EQ(run.Problem("mdir"), "mdir's end could not be learnt: No child processes");
  Fault() = {};
  volume::VolumeListing by_mdir;
  const std::string problem = volume::ListWithMdir(volume, by_mdir);
  EXPECT_NE(problem.find("mdir's end could not be learnt: No child processes"), std::string::npos)
      << problem;
}

// The file existence tests, which the checkers and the copier answer by: a volume whose listing
// failed (a read of the disk that failed) stops with the read error naming the disk, never
// "not there".
TEST_F(ToolOutput, AFileLookedForOnADiskThatCannotBeListedIsNoFileNotThere) {
  testing_support::ScopedEnvironment env;
  env.Set("DOS_DRIVE_K", image_.string());
  const auto failing = [](const std::function<bool(names::Names&)>& look) {
    names::Names names;
    host::ScopedOverride calls;
    calls.calls().pread = FailingRootRead;
    std::exit(look(names) ? 0 : 1);
  };
  const std::function<bool(names::Names&)> looks[] = {
      [](names::Names& names) { return names::FileExists(names, "K:\\12\\LAST.ZIP"); },
      [](names::Names& names) {
        const std::string_view wanted[] = {"LAST.ZIP"};
        bool found[1] = {false};
        names::FilesExistIn(names, "K:\\12\\", wanted, found);
        return found[0];
      },
  };
  for (const auto& look : looks) {
    names::Names names;
    EXPECT_TRUE(look(names));  // there, with the system's calls
    EXPECT_EXIT(failing(look), ::testing::ExitedWithCode(100),
                "list the disk.*cannot be listed: it cannot be read at byte 9728: "
                "Input/output error");
  }
}

}  // namespace
