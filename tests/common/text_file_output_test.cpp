// Text files written under calls that fail: the sync at the close of a file that must reach
// the disk (the copier's files.lst and KOPALO.TXT), and the look at what a link leads to.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/append_or_create.hpp"
#include "files/run_context.hpp"
#include "files/text_file.hpp"
#include "host/system_calls.hpp"
#include "program_runner.hpp"
#include "run/run_error.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

int FsyncOfAFileFailsWithEio(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    errno = EIO;
    return -1;
  }
  return host::Libc().fsync(fd);
}

int NothingCanBeSynced(int) {
  errno = EINVAL;
  return -1;
}

// A file told to reach the disk is opened as the copier opens its record (made anew over the
// old one) and its log (added to), given a line, and closed under the fsync given.
void WriteSynced(const std::string& path, bool append, int (*fsync)(int)) {
  files::RunContext run;
  files::TextFile file;
  const files::WriteOptions options = {.sync = true, .replace_link = true};
  if (append) {
    files::AppendOrCreate(run, file, path, options);
  } else {
    file.Assign(run, path);
    file.Rewrite(options);
  }
  file.WriteLine("A:\\GAME.ZIP");
  host::ScopedOverride calls;
  calls.calls().fsync = fsync;
  file.Close();
  std::_Exit(0);
}

// A file that must reach the disk and cannot be synced there stops the run with the write
// error, naming it: the run must not go on as if the line were safe. A file system that cannot
// sync at all has nothing of it waiting, and the file closes.
TEST(TextFileSync, AFailedSyncAtTheCloseStopsTheRun) {
  const struct {
    const char* what;
    const char* name;
    bool append;
    std::string before;  // "" : not there
  } cases[] = {
      {"made anew, as files.lst", "FILES.LST", false, ""},
      {"made anew over an old one", "FILES.LST", false, "an old record\r\n"},
      {"added to, as KOPALO.TXT", "KOPALO.TXT", true, "N:\\OLD.ZIP not found!\r\n"},
      {"the log made by its first line", "KOPALO.TXT", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const std::string path = (dir / c.name).string();
    if (!c.before.empty()) dir.Write(c.name, c.before);
    EXPECT_EXIT(WriteSynced(path, c.append, FsyncOfAFileFailsWithEio),
                testing::ExitedWithCode(run::error::kDiskWriteError),
                c.name + std::string(".*Input/output error"));
    EXPECT_EXIT(WriteSynced(path, c.append, NothingCanBeSynced), testing::ExitedWithCode(0), "");
    EXPECT_NE(dir.Read(c.name).find("A:\\GAME.ZIP\r\n"), std::string::npos);
  }
}

// The file a link leads to, whose look (stat) fails once the link is followed.
struct FailedLook {
  std::string path;
};
FailedLook failed_look;

int StatOfTheTargetFails(const char* path, struct stat* st) {
  if (failed_look.path == path) {
    errno = EIO;
    return -1;
  }
  return host::Libc().stat(path, st);
}

// A file written whole through a link whose target cannot be looked at is written in place,
// through the link, as a file that cannot be replaced is: the link stays, and the target keeps
// its permission bits (never made anew with the bits of a new file).
TEST(TextFileLink, ATargetThatCannotBeLookedAtIsWrittenInPlace) {
  const TempDir dir;
  const fs::path target = dir.Write("LISTS/FOUND.LST", "old\r\n");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  fs::create_symlink("LISTS/FOUND.LST", dir / "LINK.LST");
  failed_look.path = fs::canonical(target).string();
  {
    files::RunContext run;
    files::TextFile file;
    file.Assign(run, (dir / "LINK.LST").string());
    host::ScopedOverride calls;
    calls.calls().stat = StatOfTheTargetFails;
    file.Rewrite({.whole = true});
    file.WriteLine("written");
    file.Close();
  }
  EXPECT_TRUE(fs::is_symlink(dir / "LINK.LST"));
  EXPECT_EQ(dir.Read("LISTS/FOUND.LST"), "written\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "LISTS"), fs::directory_iterator()), 1)
      << "a temporary is left beside the target";
}

}  // namespace
