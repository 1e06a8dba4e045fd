// A copy onto a host directory whose system calls fail where a disk or a file system can make
// them fail: after the bytes are written, at the sync and at the close, and at a hidden name
// another copy has taken. The copy is told copied only when it is whole on the disk, and a
// copy that is not leaves the floppy as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "file_transfer.hpp"
#include "host/system_calls.hpp"
#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

std::vector<std::string> Entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool IsRegularFile(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

int FsyncOfAFileFails(int fd) {
  if (IsRegularFile(fd)) {
    errno = EIO;
    return -1;
  }
  return host::Libc().fsync(fd);
}

// Some file systems (and some drivers of devices) cannot sync at all.
int NothingCanBeSynced(int) {
  errno = EINVAL;
  return -1;
}

// A file system that tells its write errors only at the close (a network drive): the file is
// closed, and the close fails.
int CloseOfAFileFails(int fd) {
  const bool regular = IsRegularFile(fd);
  const int closed = host::Libc().close(fd);
  if (closed != 0 || !regular) return closed;
  errno = EIO;
  return -1;
}

// A floppy's file system: no unnamed files, so the copy is written under a hidden name.
int NoUnnamedFiles(const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return host::Libc().open(path, flags, mode);
}

struct FaultCase {
  const char* what;
  void (*plant)(host::Calls& calls);
  bool arrives;
};

const FaultCase kFaults[] = {
    {"the copy's fsync fails", [](host::Calls& c) { c.fsync = FsyncOfAFileFails; }, false},
    {"nothing can be synced", [](host::Calls& c) { c.fsync = NothingCanBeSynced; }, true},
    {"the copy's close fails", [](host::Calls& c) { c.close = CloseOfAFileFails; }, false},
};

// The source's bytes copied to dir/floppy/GAME.ZIP under the calls `plant` sets.
command::Outcome CopyUnder(const TempDir& dir, const std::string& content,
                           void (*plant)(host::Calls&), bool unnamed_files) {
  const fs::path source = dir.Write("GAME.ZIP", content);
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  struct stat st {};
  EXPECT_EQ(::fstat(fd, &st), 0);
  command::Outcome outcome;
  {
    host::ScopedOverride calls;
    if (!unnamed_files) calls.calls().open = NoUnnamedFiles;
    plant(calls.calls());
    outcome = command::TransferFile(fd, st, (dir / "floppy/GAME.ZIP").string(), 0644);
  }
  ::close(fd);
  return outcome;
}

TEST(CopyFaults, ACopyIsToldCopiedOnlyWhenItIsWholeOnTheDisk) {
  const std::string content(70000, 'c');
  for (const FaultCase& c : kFaults) {
    for (const bool replacing : {false, true}) {
      for (const bool unnamed_files : {true, false}) {
        SCOPED_TRACE(std::string(c.what) + (replacing ? ", over an old file" : ", a new file") +
                     (unnamed_files ? "" : ", no unnamed files"));
        const TempDir dir;
        fs::create_directory(dir / "floppy");
        if (replacing) dir.Write("floppy/GAME.ZIP", "the old copy");
        const command::Outcome outcome = CopyUnder(dir, content, c.plant, unnamed_files);
        EXPECT_EQ(outcome == command::Outcome::kCopied, c.arrives)
            << "outcome " << static_cast<int>(outcome);
        // Nothing else beside it: no hidden name is left.
        const bool there = c.arrives || replacing;
        EXPECT_EQ(Entries(dir / "floppy"),
                  there ? std::vector<std::string>{"GAME.ZIP"} : std::vector<std::string>{});
        if (there) {
          EXPECT_TRUE(dir.Read("floppy/GAME.ZIP") == (c.arrives ? content : "the old copy"))
              << (c.arrives ? "not the whole copy" : "not the old file");
        }
      }
    }
  }
}

// The hidden names the copy tried, and the one taken by another copy before it.
struct HiddenNames {
  std::vector<std::string> tried;
};
HiddenNames hidden_names;

// The first hidden name drawn is taken by another copy just before this one links it.
int FirstHiddenNameTaken(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  const std::string name = fs::path(to).filename().string();
  if (name.rfind(".GAME.ZIP.", 0) == 0) {
    hidden_names.tried.push_back(to);
    if (hidden_names.tried.size() == 1) {
      const int other = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (other >= 0) {
        (void)!::write(other, "another copy", 12);
        ::close(other);
      }
    }
  }
  return host::Libc().linkat(from_dir, from, to_dir, to, flags);
}

// A hidden name another copy holds is never tried again: the next try draws a new one.
TEST(CopyFaults, AHiddenNameTakenMeanwhileIsDrawnAnew) {
  const TempDir dir;
  fs::create_directory(dir / "floppy");
  dir.Write("floppy/GAME.ZIP", "the old copy");  // so the copy goes under a hidden name first
  hidden_names = {};
  const std::string content(5000, 'n');
  const command::Outcome outcome = CopyUnder(
      dir, content, [](host::Calls& c) { c.linkat = FirstHiddenNameTaken; }, true);
  EXPECT_EQ(outcome, command::Outcome::kCopied);
  if (hidden_names.tried.empty()) GTEST_SKIP() << "no unnamed files here: mkostemp draws the name";
  ASSERT_EQ(hidden_names.tried.size(), 2u) << testing::PrintToString(hidden_names.tried);
  EXPECT_NE(hidden_names.tried[0], hidden_names.tried[1]);
  EXPECT_TRUE(dir.Read("floppy/GAME.ZIP") == content) << "not the whole copy";
  // The other copy's file is its own, and stays.
  EXPECT_EQ(testing_support::ReadFile(hidden_names.tried[0]), "another copy");
  EXPECT_EQ(Entries(dir / "floppy").size(), 2u);
}

}  // namespace
