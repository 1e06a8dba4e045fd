// COMMAND.COM's copy against what is not there or not allowed: drives that name no directory,
// the reasons it gives, unreadable sources, the file size limit and a full file system.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "copy_board.hpp"
#include "file_transfer.hpp"
#include "host/system_calls.hpp"

namespace {

using namespace copy_board;

// that is not there: as destination and as source, the named file stays as it was.
TEST(CopyDrives, ADriveThatNamesAFileOrADeviceIsNotThere) {
  // The lines run against both kinds of drive, and their redirection puts the messages in USE.TXT,
  // which stays writable because it lies outside the drive being refused.
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"to the drive", "/c copy N:\\12\\GAME.ZIP A: > USE.TXT"},
      {"to its root", "/c copy N:\\12\\GAME.ZIP A:\\ > USE.TXT"},
      {"to its parent", "/c copy N:\\12\\GAME.ZIP A:\\.. > USE.TXT"},
      {"to a file on it", "/c copy N:\\12\\GAME.ZIP A:GAME.ZIP > USE.TXT"},
      {"from the drive", "/c copy A: N:\\12\\NEW.ZIP > USE.TXT"},
  };
  // Five lines on two kinds of drive make ten runs. A fresh board for each keeps a leftover of one
  // run from passing or failing the next.
  for (const char* kind : {"image", "device"}) {
    for (const auto& c : cases) {
      Board board;
      const fs::path drive = board.dir() / "drive";
      if (std::string(kind) == "image")
        board.dir().Write("drive", "a floppy image");
      else
        fs::create_symlink("/dev/null", drive);
      // DOS_DRIVE_A has to name the file or the link here, so the program is run directly with its
      // own environment instead of through the board's helpers.
      const RunResult run = testing_support::Run(
          {"COMMAND.COM",
           {c.line},
           board.dir().path(),
           "",
           {{"DOS_DRIVE_A", drive.string()}, {"DOS_DRIVE_N", (board.dir() / "board").string()}}});
      const std::string what = std::string(kind) + ", " + c.what;
      EXPECT_EQ(run.exit_code, 1) << what << "\n" << run.out << run.err;
      // The line stands alone: a drive that is not there ends the command without the "0 file(s)
      // copied" that follows a missing source file.
      EXPECT_EQ(board.UseTxt(), CrLfLines({"Invalid drive specification"})) << what;
      // Comparing the content catches a copy written into the image. For the device the link
      // itself is checked, since a copy renamed over the name would leave a plain file in its
      // place.
      if (std::string(kind) == "image")
        EXPECT_EQ(board.dir().Read("drive"), "a floppy image") << what;
      else
        EXPECT_TRUE(fs::is_symlink(drive)) << what;
      // The source directory must list the one file it started with, which shows that the case
      // copying from the drive left no NEW.ZIP, whole or empty.
      EXPECT_EQ(Entries(board.dir() / "board/12"), std::vector<std::string>{"GAME.ZIP"}) << what;
    }
  }
}

// The message in USE.TXT is the one DOS gives; standard error, which the operator sees, says
// why: the drive's variable not set, naming nothing, or leading into a loop of symbolic links
// (itself, or a directory on its way), and a loop on the way to the file named. A destination
// that ends in a separator is a directory: a link or a file of that name is never replaced.
TEST(CopyReasons, WhatIsNotThereIsToldWhy) {
  // An "@" in `reason` stands for the board's directory, whose path is known only at run time. An
  // empty `reason` means that standard error must stay empty.
  const struct {
    const char* what;
    std::string drive_a;  // relative to the board; "" leaves DOS_DRIVE_A unset
    std::string line;
    std::vector<std::string> says;
    std::string reason;  // on standard error
  } cases[] = {
      {"destination drive not set",
       "",
       "/c copy N:\\12\\GAME.ZIP A: > USE.TXT",
       {"Invalid drive specification"},
       "COMMAND.COM: drive A: is not mapped; set DOS_DRIVE_A to the host directory that stands "
       "for it\n"},
      {"destination drive names nothing",
       "nothing",
       "/c copy N:\\12\\GAME.ZIP A: > USE.TXT",
       {"Invalid drive specification"},
       "COMMAND.COM: drive A: (DOS_DRIVE_A) is no drive: \"@/nothing\" is not there: No such "
       "file or directory\n"},
      {"source drive names nothing",
       "nothing",
       "/c copy A:\\GAME.ZIP N:\\12\\NEW.ZIP > USE.TXT",
       {"Invalid drive specification"},
       "COMMAND.COM: drive A: (DOS_DRIVE_A) is no drive: \"@/nothing\" is not there: No such "
       "file or directory\n"},
      {"drive is a loop",
       "loop",
       "/c copy N:\\12\\GAME.ZIP A: > USE.TXT",
       {"Invalid drive specification"},
       "COMMAND.COM: drive A: (DOS_DRIVE_A) is no drive: \"@/loop\" leads into a loop of "
       "symbolic links: Too many levels of symbolic links\n"},
      {"drive through a loop",
       "loop/floppy",
       "/c copy N:\\12\\GAME.ZIP A: > USE.TXT",
       {"Invalid drive specification"},
       "COMMAND.COM: drive A: (DOS_DRIVE_A) is no drive: \"@/loop/floppy\" leads into a loop of "
       "symbolic links: Too many levels of symbolic links\n"},
      {"source file is a loop",
       "floppy",
       "/c copy N:\\12\\LOOP.ZIP A: > USE.TXT",
       {"File not found - N:\\12\\LOOP.ZIP", "        0 file(s) copied"},
       "COMMAND.COM: N:\\12\\LOOP.ZIP: \"@/board/12/LOOP.ZIP\" leads into a loop of symbolic "
       "links: Too many levels of symbolic links\n"},
      {"source directory is a loop",
       "floppy",
       "/c copy N:\\LOOP\\GAME.ZIP A: > USE.TXT",
       {"File not found - N:\\LOOP\\GAME.ZIP", "        0 file(s) copied"},
       "COMMAND.COM: N:\\LOOP\\GAME.ZIP: \"@/board/LOOP/GAME.ZIP\" leads into a loop of "
       "symbolic links: Too many levels of symbolic links\n"},
      {"destination directory is a loop",
       "floppy",
       "/c copy N:\\12\\GAME.ZIP A:\\LOOP\\ > USE.TXT",
       {"Path not found", "        0 file(s) copied"},
       "COMMAND.COM: A:\\LOOP\\: \"@/floppy/LOOP\" leads into a loop of symbolic links: Too many "
       "levels of symbolic links\n"},
      {"destination file named as a directory",
       "floppy",
       "/c copy N:\\12\\GAME.ZIP A:\\OLD.ZIP\\ > USE.TXT",
       {"Path not found", "        0 file(s) copied"},
       ""},
      {"a file not there says no more",
       "floppy",
       "/c copy N:\\12\\NOPE.ZIP A: > USE.TXT",
       {"File not found - N:\\12\\NOPE.ZIP", "        0 file(s) copied"},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    const fs::path root = board.dir().path();
    // Two links naming each other make a loop: loop leads to loop.2 and back, so resolving either
    // fails with ELOOP. The targets are relative and are looked up from the directory the link is
    // in, so the same pair of names works in each place below.
    fs::create_symlink("loop.2", root / "loop");
    fs::create_symlink("loop", root / "loop.2");
    // A loop for each role a path can play: board/LOOP is a source directory, floppy/LOOP a
    // destination directory and board/12/LOOP.ZIP the source file itself.
    fs::create_symlink("LOOP.2", root / "board/LOOP");
    fs::create_symlink("LOOP", root / "board/LOOP.2");
    fs::create_symlink("LOOP.2", root / "floppy/LOOP");
    fs::create_symlink("LOOP", root / "floppy/LOOP.2");
    fs::create_symlink("LOOP.2", root / "board/12/LOOP.ZIP");
    fs::create_symlink("LOOP.ZIP", root / "board/12/LOOP.2");
    // Named with a trailing separator by one case, this plain file must be refused as a directory
    // and keep its content.
    board.dir().Write("floppy/OLD.ZIP", "old");
    std::map<std::string, std::string> env = {{"DOS_DRIVE_N", (root / "board").string()}};
    // The variable is left out of the map altogether for the case without a drive. Setting it to
    // the bare root would map A: to a real directory.
    if (!c.drive_a.empty()) env["DOS_DRIVE_A"] = (root / c.drive_a).string();
    const RunResult run = testing_support::Run({"COMMAND.COM", {c.line}, root, "", env});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(board.UseTxt(), CrLfLines(c.says));
    std::string reason = c.reason;
    // Puts the real path in place of the marks: with a root of /tmp/b, "@/loop" becomes
    // "/tmp/b/loop". The search starts again from the front after each replacement and ends when
    // no mark is left, so it relies on a root without "@".
    for (std::size_t at; (at = reason.find('@')) != std::string::npos;)
      reason.replace(at, 1, root.string());
    // The whole text is compared, so an extra line fails too. That is how the last two cases show
    // that an ordinary missing file or path adds no reason.
    EXPECT_EQ(run.err, reason);
    // All cases share this listing, including those that do not use the floppy: the links and
    // files set up above plus the board's own ORDER, and no copy or temporary file beside them.
    EXPECT_EQ(Entries(board.floppy()),
              (std::vector<std::string>{"LOOP", "LOOP.2", "OLD.ZIP", "ORDER"}));
    EXPECT_TRUE(fs::is_symlink(root / "floppy/LOOP"));
    EXPECT_EQ(board.dir().Read("floppy/OLD.ZIP"), "old");
  }
}

// File permissions do not hold root back, so the program has to run as another user for the
// refusal to happen. Where that cannot be arranged the test is skipped with the reason.
TEST(CopyAccess, UnreadableSourceIsAccessDenied) {
  if (const std::string& why = testing_support::WhyNotUnprivileged(); !why.empty())
    GTEST_SKIP() << why;
  Board board;
  const auto secret = board.dir().Write("board/12/SECRET.ZIP", "secret");
  // Read permission for the owner alone: the test's user owns the file, and user 65534, who runs
  // the copy, gets nothing.
  fs::permissions(secret, fs::perms::owner_read);
  // The other user must be able to pass through the board's directory and write to the floppy.
  // Otherwise the copy could fail for one of those reasons and the test would pass without having
  // tried the source.
  fs::permissions(board.dir().path(), fs::perms::all);
  fs::permissions(board.floppy(), fs::perms::all);
  // setpriv changes user and group, drops the supplementary groups and then executes the program
  // in its own place, so the exit code and output seen here are COMMAND.COM's. The line has no
  // redirection, hence the message is read from standard output.
  const RunResult run = testing_support::Run(
      {"/usr/bin/setpriv",
       {"--reuid=65534", "--regid=65534", "--clear-groups", testing_support::BinPath("COMMAND.COM"),
        "/c copy N:\\12\\SECRET.ZIP A:"},
       board.dir().path(),
       "",
       {{"DOS_DRIVE_A", board.floppy().string()},
        {"DOS_DRIVE_N", (board.dir() / "board").string()}}});
  EXPECT_EQ(run.out, CrLfLines({"Access denied", "        0 file(s) copied"})) << run.err;
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(Entries(board.floppy()), (std::vector<std::string>{"ORDER"}));
}

// The file size limit stands for a full floppy on any machine.
class FileSizeLimit {
 public:
  // Lowers the soft limit of the test process itself; a program started while the object lives
  // inherits it. Everything else the test writes to a file in that time is bound by it too, so
  // keep the object's scope to the run alone.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Starting from the saved values keeps the hard limit as it was. An unprivileged process may
    // raise its soft limit again up to the hard one, which the destructor depends on.
    struct rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  struct rlimit saved_ {};
};

// An older GAME.ZIP is already on the floppy, so a copy that began by truncating it would lose
// last week's file when the limit of 16384 bytes is reached. The old content must survive and no
// temporary name may remain.
TEST(CopyDiskFull, FileSizeLimitLeavesNoPartialFile) {
  Board board;
  board.dir().Write("floppy/GAME.ZIP", "the copy of last week");
  RunResult run;
  {
    // The inner block ends the limit before the results are read and reported; `run` is declared
    // outside so that it outlives the block.
    const FileSizeLimit limit(16 * 1024);
    run = board.Copy("N:\\12\\GAME.ZIP", "A:");
  }
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(board.UseTxt(), CrLfLines({"Insufficient disk space", "        0 file(s) copied"}));
  EXPECT_EQ(Entries(board.floppy()), (std::vector<std::string>{"GAME.ZIP", "ORDER"}));
  EXPECT_EQ(board.dir().Read("floppy/GAME.ZIP"), "the copy of last week");
}

// A limit counts as full only when the copy would pass it: a file exactly as large fits.
TEST(CopyDiskFull, FileSizeLimitAroundTheFilesSize) {
  struct Case {
    long over;  // the limit less the file's size
    bool copied;
  };
  // One byte too few, exactly enough and one to spare: the smallest steps that tell a "greater
  // than" from a "greater or equal" in the check for space.
  for (const Case c : {Case{-1, false}, Case{0, true}, Case{1, true}}) {
    Board board;
    RunResult run;
    {
      const long size = static_cast<long>(board.content().size());
      // The sum is made in signed arithmetic and converted afterwards, so that -1 gives one byte
      // less than the file's size.
      const FileSizeLimit limit(static_cast<rlim_t>(size + c.over));
      run = board.Copy("N:\\12\\GAME.ZIP", "A:");
    }
    const std::string what = "limit " + std::to_string(c.over) + " from the size";
    EXPECT_EQ(run.exit_code, c.copied ? 0 : 1) << what << "\n" << run.err;
    const std::vector<std::string> refused = {"Insufficient disk space",
                                              "        0 file(s) copied"};
    const std::vector<std::string>& told = c.copied ? kCopied : refused;
    EXPECT_EQ(board.UseTxt(), CrLfLines(told)) << what;
    if (c.copied)
      EXPECT_EQ(board.dir().Read("floppy/GAME.ZIP"), board.content()) << what;
    else
      EXPECT_EQ(Entries(board.floppy()), (std::vector<std::string>{"ORDER"})) << what;
  }
}

// Some kernels refuse a copy_file_range asking for bytes at the file size limit even when the
// source has none left to give: the one more call that finds the end fails with EFBIG.
ssize_t CopyRefusedAtTheLimit(int from, off_t* from_offset, int to, off_t* to_offset,
                              std::size_t size, unsigned int flags) {
  struct rlimit limit {};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  // Without an offset pointer the call works at the descriptor's own position, and seeking by 0
  // from there reads that position without moving it.
  const off_t at = to_offset != nullptr ? *to_offset : ::lseek(to, 0, SEEK_CUR);
  // With a limit of 70000 and 70000 bytes written, `at` equals the limit and the request fails
  // although nothing is left to copy. With 70001 the same request passes on and can report the end
  // with 0.
  if (size > 0 && limit.rlim_cur != RLIM_INFINITY && static_cast<rlim_t>(at) >= limit.rlim_cur) {
    errno = EFBIG;
    return -1;
  }
  return host::Libc().copy_file_range(from, from_offset, to, to_offset, size, flags);
}

// TransferFile is called in this process because the replaced system call exists only here; a
// COMMAND.COM started as a program would not see it.
TEST(CopyDiskFull, AFileAsLargeAsTheLimitFitsWhereTheKernelRefusesTheLastCall) {
  struct Case {
    long over;  // the limit less the file's size
    command::Outcome outcome;
  };
  // For 70000 bytes the limits are 69999, 70000 and 70001. The first two can both meet EFBIG, and
  // the outcome must tell them apart by whether the source still has bytes to give.
  const Case cases[] = {{-1, command::Outcome::kNoSpace},
                        {0, command::Outcome::kCopied},
                        {1, command::Outcome::kCopied}};
  for (const Case& c : cases) {
    const TempDir dir;
    const std::string content = Bytes(70000);
    const fs::path source = dir.Write("GAME.ZIP", content);
    fs::create_directory(dir / "floppy");
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    command::Outcome outcome;
    {
      // The override and the limit both end with this block, the limit first, so closing, reading
      // back and reporting happen under ordinary conditions.
      host::ScopedOverride calls;
      calls.calls().copy_file_range = CopyRefusedAtTheLimit;
      const FileSizeLimit limit(static_cast<rlim_t>(static_cast<long>(content.size()) + c.over));
      outcome = command::TransferFile(fd, st, (dir / "floppy/GAME.ZIP").string(), 0644);
    }
    ::close(fd);
    const std::string what = "limit " + std::to_string(c.over) + " from the size";
    EXPECT_EQ(outcome, c.outcome) << what;
    // The floppy directory was made by hand without ORDER, so after a refusal it must be
    // completely empty.
    if (c.outcome == command::Outcome::kCopied)
      EXPECT_EQ(dir.Read("floppy/GAME.ZIP"), content) << what;
    else
      EXPECT_TRUE(Entries(dir / "floppy").empty()) << what;
  }
}

// A real full file system: a small memory file system mounted over the floppy directory.
class SmallMount {
 public:
  // A failed mount is not an error here: the reason is kept in why_not_ and mounted_ stays false,
  // for the test to turn into a skip.
  explicit SmallMount(const fs::path& where) : where_(where) {
    if (::geteuid() != 0) {
      why_not_ = "not root, cannot mount a small file system";
      return;
    }
    // Even root can be refused, for instance in a container without the right to mount, so the
    // result is checked as well as the user.
    if (::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=32k") != 0) {
      why_not_ = std::string("mount of a 32 KiB tmpfs failed: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallMount() {
    // Unmounts only what this object mounted. MNT_DETACH takes the file system out of the tree at
    // once, even if something still has a file open on it.
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  const std::string& why_not() const { return why_not_; }
  bool mounted() const { return mounted_; }

 private:
  fs::path where_;
  bool mounted_ = false;
  std::string why_not_;
};

TEST(CopyDiskFull, FullFileSystemLeavesNoPartialFile) {
  Board board;
  // Declared after the board and therefore destroyed before it, so the mount is gone by the time
  // the board's directory goes.
  const SmallMount mount(board.floppy());
  if (!mount.mounted()) {
    std::printf("skipped: %s\n", mount.why_not().c_str());
    GTEST_SKIP() << mount.why_not();
  }
  const RunResult run = board.Copy("N:\\12\\GAME.ZIP", "A:");
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(board.UseTxt(), CrLfLines({"Insufficient disk space", "        0 file(s) copied"}));
  // The mount hides what the directory held, ORDER included, so an empty listing is right here
  // where other tests expect ORDER.
  EXPECT_TRUE(Entries(board.floppy()).empty());
}

}  // namespace
