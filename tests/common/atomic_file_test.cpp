// A file made to take another's place: where the file system has no unnamed files it is
// written under a hidden name beside its target, and that name must be whole and right for
// every target the same value is given; a hidden name taken meanwhile is drawn anew; a hidden
// name too long for the system is refused, not written past its buffer; the umask is left as it
// was; a stop takes away every hidden name still open, and only those.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/atomic_file.hpp"
#include "host/system_calls.hpp"
#include "program_runner.hpp"
#include "run/stop.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// The errno an open of an unnamed file fails with here (0: it does not fail).
thread_local int unnamed_refusal = 0;
// The errno mkostemp fails with, where a case makes it fail.
thread_local int hidden_refusal = 0;
// The names mkostemp was given, as they were when it was called.
thread_local std::vector<std::string> hidden_templates;

int OpenWithoutUnnamedFiles(const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE && unnamed_refusal != 0) {
    errno = unnamed_refusal;
    return -1;
  }
  return host::Libc().open(path, flags, mode);
}

int NotedMkostemp(char* name_template, int flags) {
  hidden_templates.emplace_back(name_template);
  return host::Libc().mkostemp(name_template, flags);
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool WriteAndCommit(files::AtomicFile& file, const std::string& target, const char* text) {
  const int fd = file.Open(target, 0644);
  if (fd < 0) return false;
  if (::write(fd, text, std::strlen(text)) != static_cast<ssize_t>(std::strlen(text))) return false;
  return file.Commit(fd).error == 0;
}

// Each refusal a file system without unnamed files gives: the hidden name is taken instead,
// and one value used again for a shorter target makes that target's own hidden name.
TEST(AtomicFile, WithoutUnnamedFilesAHiddenNameIsWholeForEveryTarget) {
  for (const int refusal : {EOPNOTSUPP, EISDIR, EINVAL}) {
    TempDir dir;
    host::ScopedOverride seam;
    seam.calls().open = OpenWithoutUnnamedFiles;
    seam.calls().mkostemp = NotedMkostemp;
    unnamed_refusal = refusal;
    hidden_templates.clear();
    files::AtomicFile file;
    ASSERT_TRUE(WriteAndCommit(file, (dir / "LONGNAME.TXT").string(), "first")) << refusal;
    ASSERT_TRUE(WriteAndCommit(file, (dir / "A.TXT").string(), "second")) << refusal;
    unnamed_refusal = 0;
    EXPECT_EQ(hidden_templates, (std::vector<std::string>{(dir / ".LONGNAME.TXT.XXXXXX").string(),
                                                          (dir / ".A.TXT.XXXXXX").string()}))
        << refusal;
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"A.TXT", "LONGNAME.TXT"}))
        << refusal << ": no hidden file left";
    EXPECT_EQ(dir.Read("LONGNAME.TXT"), "first");
    EXPECT_EQ(dir.Read("A.TXT"), "second");
  }
}

// A hidden file that cannot be made is told by its own reason, the target untouched.
TEST(AtomicFile, AHiddenFileThatCannotBeMadeIsToldByItsReason) {
  for (const int reason : {ENOSPC, EACCES, EROFS, EDQUOT}) {
    TempDir dir;
    dir.Write("OLD.TXT", "old");
    host::ScopedOverride seam;
    seam.calls().open = OpenWithoutUnnamedFiles;
    unnamed_refusal = EOPNOTSUPP;
    hidden_refusal = reason;
    seam.calls().mkostemp = [](char*, int) {
      errno = hidden_refusal;
      return -1;
    };
    files::AtomicFile file;
    errno = 0;
    EXPECT_EQ(file.Open((dir / "OLD.TXT").string(), 0644), -1);
    EXPECT_EQ(errno, reason) << std::strerror(reason);
    EXPECT_FALSE(file.active());
    unnamed_refusal = 0;
    EXPECT_EQ(dir.Read("OLD.TXT"), "old");
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"OLD.TXT"}));
  }
}

// The hidden name ("dir/.NAME.XXXXXX" and its end) fills the whole buffer at PATH_MAX bytes:
// it is refused there, before anything is copied into it or made on the disk.
TEST(AtomicFile, AHiddenNameOfPathMaxBytesIsRefused) {
  TempDir dir;
  const std::string prefix = dir.path().string() + "/";
  const std::size_t room = PATH_MAX - prefix.size() - std::strlen(".") - std::strlen(".XXXXXX");
  files::AtomicFile file;
  errno = 0;
  EXPECT_EQ(file.Open(prefix + std::string(room, 'n'), 0644), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_FALSE(file.active());
  EXPECT_TRUE(Entries(dir.path()).empty());
}

// The hidden names an unnamed file was linked under, the first of them taken by another
// program just before.
thread_local std::vector<std::string> hidden_links;

int FirstHiddenNameTaken(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  hidden_links.emplace_back(to);
  if (hidden_links.size() == 1) {
    const int other = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (other >= 0) ::close(other);
  }
  return host::Libc().linkat(from_dir, from, to_dir, to, flags);
}

// A hidden name another program holds is never tried again: the next try draws a new one,
// and the other program's file stays its own.
TEST(AtomicFile, AHiddenNameTakenMeanwhileIsDrawnAnew) {
  TempDir dir;
  dir.Write("LIST.TXT", "old");
  hidden_links.clear();
  files::AtomicFile file;
  const int fd = file.Open((dir / "LIST.TXT").string(), 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "new", 3), 3);
  host::ScopedOverride seam;
  seam.calls().linkat = FirstHiddenNameTaken;
  ASSERT_EQ(file.Commit(fd).error, 0);
  if (hidden_links.empty()) GTEST_SKIP() << "no unnamed files here: mkostemp draws the name";
  ASSERT_EQ(hidden_links.size(), 2u) << testing::PrintToString(hidden_links);
  EXPECT_NE(hidden_links[0], hidden_links[1]);
  EXPECT_EQ(dir.Read("LIST.TXT"), "new");
  EXPECT_EQ(Entries(dir.path()),
            (std::vector<std::string>{fs::path(hidden_links[0]).filename(), "LIST.TXT"}));
}

// A stop (run in a child, since it runs once) removes the hidden name of each file still open,
// the one opened first and the last alike, past one that went meanwhile; what was committed
// stays under its name, and the file that was to be replaced keeps its content.
TEST(AtomicFile, AStopRemovesTheHiddenNameOfEveryFileStillOpen) {
  TempDir dir;
  dir.Write("OLD.TXT", "old");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    host::ScopedOverride seam;
    seam.calls().open = OpenWithoutUnnamedFiles;
    unnamed_refusal = EOPNOTSUPP;
    files::AtomicFile first;
    files::AtomicFile committed;
    files::AtomicFile last;
    bool opened = first.Open((dir / "A.TXT").string(), 0644) >= 0;
    auto gone = std::make_unique<files::AtomicFile>();
    opened = opened && gone->Open((dir / "B.TXT").string(), 0644) >= 0;
    gone->Abandon();
    gone.reset();
    opened = opened && WriteAndCommit(committed, (dir / "NEW.TXT").string(), "new");
    opened = opened && last.Open((dir / "OLD.TXT").string(), 0644) >= 0;
    run::RunStopHooks();
    ::_exit(opened ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "a file could not be opened or committed";
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"NEW.TXT", "OLD.TXT"}));
  EXPECT_EQ(dir.Read("NEW.TXT"), "new");
  EXPECT_EQ(dir.Read("OLD.TXT"), "old");
}

// Asking which bits a new file gets leaves the process's umask as it found it.
TEST(AtomicFile, NewFileModeLeavesTheUmaskAsItWas) {
  const mode_t saved = ::umask(027);
  EXPECT_EQ(files::NewFileMode(), 0640u);
  EXPECT_EQ(files::NewFileMode(), 0640u) << "the second ask sees the same umask";
  EXPECT_EQ(::umask(saved), 027u);
}

}  // namespace
