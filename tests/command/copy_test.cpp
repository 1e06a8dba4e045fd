// COMMAND.COM run as the copier runs it: one argument "/c copy ... > USE.TXT", drives mapped.
// Where a copy arrives, what it replaces, its modes, the failures that leave the floppy
// alone, and the syncs before it is told copied.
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

struct DestCase {
  const char* name;
  std::string source;
  std::string dest;     // "@" stands for the floppy's host path
  std::string arrives;  // relative to the temporary directory
};
void PrintTo(const DestCase& c, std::ostream* os) { *os << c.name; }

const DestCase kDestCases[] = {
    {"drive", "N:\\12\\GAME.ZIP", "A:", "floppy/GAME.ZIP"},
    {"drive_root", "N:\\12\\GAME.ZIP", "A:\\", "floppy/GAME.ZIP"},
    {"drive_and_directory", "N:\\12\\GAME.ZIP", "A:\\ORDER", "floppy/ORDER/GAME.ZIP"},
    {"directory_other_case", "N:\\12\\GAME.ZIP", "a:\\order", "floppy/ORDER/GAME.ZIP"},
    {"file_in_directory", "N:\\12\\GAME.ZIP", "A:\\ORDER\\NEW.ZIP", "floppy/ORDER/NEW.ZIP"},
    {"file_on_drive_no_root", "N:\\12\\GAME.ZIP", "A:NEW.ZIP", "floppy/NEW.ZIP"},
    {"host_directory", "N:\\12\\GAME.ZIP", "@", "floppy/GAME.ZIP"},
    {"host_relative_file", "N:\\12\\GAME.ZIP", "out.zip", "out.zip"},
    {"source_other_case", "n:\\12\\game.zip", "A:", "floppy/GAME.ZIP"},
    {"source_host_path_slashes", "board/12/Game.Zip", "A:/ORDER/", "floppy/ORDER/GAME.ZIP"},
    {"source_trailing_dot", "N:\\12\\GAME.ZIP.", "A:", "floppy/GAME.ZIP"},
    {"dotdot_stays_on_the_drive", "N:\\12\\GAME.ZIP", "A:\\ORDER\\..\\..\\ESCAPE.ZIP",
     "floppy/ESCAPE.ZIP"},
};

class DestTest : public testing::TestWithParam<DestCase> {};

TEST_P(DestTest, CopyArrivesWithContentAndTime) {
  const DestCase& c = GetParam();
  Board board;
  const std::string dest = c.dest == "@" ? board.floppy().string() : c.dest;
  const RunResult run = board.Copy(c.source, dest);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(board.UseTxt(), CrLfLines(kCopied));
  ASSERT_TRUE(board.dir().Exists(c.arrives))
      << "entries: " << testing::PrintToString(Entries(board.floppy()));
  EXPECT_EQ(board.dir().Read(c.arrives), board.content());
  EXPECT_EQ(ModificationTime(board.dir() / c.arrives), kSourceTime);
  // No temporary file is left beside it.
  for (const std::string& entry : Entries((board.dir() / c.arrives).parent_path()))
    EXPECT_NE(entry.front(), '.') << entry;
}

INSTANTIATE_TEST_SUITE_P(Forms, DestTest, testing::ValuesIn(kDestCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The names that came into a directory while the watch lived: created, or renamed there.
class DirectoryWatch {
 public:
  explicit DirectoryWatch(const fs::path& directory)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) ::inotify_add_watch(fd_, directory.c_str(), IN_CREATE | IN_MOVED_TO);
  }
  ~DirectoryWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[8192];
    ssize_t got;
    while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        names.push_back((event->mask & IN_MOVED_TO ? "renamed " : "created ") +
                        std::string(event->len > 0 ? event->name : ""));
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  int fd_;
};

// A copy where no file of its name stands gets that name in one step: there is no moment at
// which it stands under a hidden temporary name, which a SIGKILL then would leave behind.
TEST(CopyNew, NeverStandsUnderAnotherName) {
  Board board;
  const DirectoryWatch watch(board.floppy());
  ASSERT_TRUE(watch.ok()) << std::strerror(errno);
  const RunResult run = board.Copy("N:\\12\\GAME.ZIP", "A:");
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(watch.Names(), std::vector<std::string>{"created GAME.ZIP"});
  EXPECT_EQ(board.dir().Read("floppy/GAME.ZIP"), board.content());
}

// The copy replaces the entry the name matches: its own spelling first, else the first
// case-blind match in byte order ("GAME.ZIP" < "Game.zip" < "game.ZIP" < "game.zip").
TEST(CopyReplace, ExistingFileOfOtherCaseIsReplacedNotDoubled) {
  const struct {
    std::vector<std::string> on_floppy;
    std::string replaced;
  } cases[] = {
      {{"game.zip"}, "game.zip"},
      {{"game.zip", "Game.zip", "game.ZIP"}, "Game.zip"},
      {{"game.zip", "GAME.ZIP", "Game.zip"}, "GAME.ZIP"},
  };
  for (const auto& c : cases) {
    Board board;
    for (const std::string& name : c.on_floppy) board.dir().Write("floppy/" + name, "old " + name);
    const RunResult run = board.Copy("N:\\12\\GAME.ZIP", "A:");
    EXPECT_EQ(run.exit_code, 0) << c.replaced;
    EXPECT_EQ(board.UseTxt(), CrLfLines(kCopied)) << c.replaced;
    std::vector<std::string> entries = c.on_floppy;
    entries.push_back("ORDER");
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(Entries(board.floppy()), entries) << c.replaced;
    for (const std::string& name : c.on_floppy)
      EXPECT_EQ(board.dir().Read("floppy/" + name),
                name == c.replaced ? board.content() : "old " + name)
          << name;
  }
}

TEST(CopyReplace, NamedExistingFileIsReplacedKeepingItsModes) {
  Board board;
  const auto old = board.dir().Write("floppy/ORDER/KEEP.ZIP", "old");
  fs::permissions(old, fs::perms::owner_read | fs::perms::owner_write);
  const RunResult run = board.Copy("N:\\12\\GAME.ZIP", "A:\\ORDER\\KEEP.ZIP");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(board.dir().Read("floppy/ORDER/KEEP.ZIP"), board.content());
  EXPECT_EQ(fs::status(old).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Entries(board.floppy() / "ORDER"), (std::vector<std::string>{"KEEP.ZIP"}));
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// A link where the copy goes is replaced as a directory entry: what it leads to, inside the
// board or out of it, is never written, and a dangling one creates nothing where it points.
TEST(CopyReplace, ALinkAtTheDestinationIsReplacedNeverWrittenThrough) {
  const struct {
    const char* what;
    const char* link;
    const char* leads_to;
    const char* dest;
  } cases[] = {
      {"link to a file elsewhere, copy to the drive", "GAME.ZIP", "../elsewhere/TARGET.ZIP", "A:"},
      {"link to a file elsewhere, named", "GAME.ZIP", "../elsewhere/TARGET.ZIP", "A:\\GAME.ZIP"},
      {"link in another letter case", "game.zip", "../elsewhere/TARGET.ZIP", "A:"},
      {"dangling link, copy to the drive", "GAME.ZIP", "../elsewhere/NOTHERE.ZIP", "A:"},
      {"dangling link, named", "GAME.ZIP", "../elsewhere/NOTHERE.ZIP", "a:\\game.zip"},
      {"link to the source itself", "GAME.ZIP", "../board/12/GAME.ZIP", "A:"},
  };
  for (const auto& c : cases) {
    Board board;
    board.dir().Write("elsewhere/TARGET.ZIP", "not to be touched");
    const fs::path link = board.floppy() / c.link;
    ASSERT_EQ(::symlink(c.leads_to, link.c_str()), 0) << c.what;
    const RunResult run = board.Copy("N:\\12\\GAME.ZIP", c.dest);
    EXPECT_EQ(run.exit_code, 0) << c.what << run.err;
    EXPECT_EQ(board.UseTxt(), CrLfLines(kCopied)) << c.what;
    EXPECT_TRUE(S_ISREG(ModeOf(link))) << c.what << ": the link is still there";
    EXPECT_EQ(testing_support::ReadFile(link), board.content()) << c.what;
    std::vector<std::string> entries = {"ORDER", c.link};
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(Entries(board.floppy()), entries) << c.what << ": the copy is the only one";
    EXPECT_EQ(board.dir().Read("elsewhere/TARGET.ZIP"), "not to be touched") << c.what;
    EXPECT_EQ(Entries(board.dir() / "elsewhere"), (std::vector<std::string>{"TARGET.ZIP"}))
        << c.what;
    EXPECT_EQ(board.dir().Read("board/12/GAME.ZIP"), board.content()) << c.what;
  }
}

// Sets the umask for the interpreter started meanwhile.
class Umask {
 public:
  explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

// A new copy has the source's permission bits under the umask, never its set-user or
// set-group bits; a file it replaces keeps its own bits (NamedExistingFile... above).
TEST(CopyModes, ANewCopyHasTheSourcesPermissionBits) {
  const struct {
    mode_t source;
    mode_t mask;
    mode_t copy;
  } cases[] = {
      {0600, 022, 0600},  {0640, 022, 0640},  {0755, 022, 0755},
      {0444, 022, 0444},  {0666, 022, 0644},  {0644, 077, 0600},
      {04755, 022, 0755}, {02750, 022, 0750}, {06777, 0, 0777},
  };
  for (const auto& c : cases) {
    Board board;
    const fs::path source = board.dir() / "board/12/GAME.ZIP";
    ASSERT_EQ(::chmod(source.c_str(), c.source), 0);
    ASSERT_EQ(ModeOf(source) & 07777, c.source) << std::oct << c.source;
    RunResult run;
    {
      const Umask mask(c.mask);
      run = board.Copy("N:\\12\\GAME.ZIP", "A:");
    }
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(ModeOf(board.floppy() / "GAME.ZIP") & 07777, c.copy)
        << std::oct << "source " << c.source << " umask " << c.mask;
  }
}

struct FailureCase {
  const char* name;
  std::string line;
  std::vector<std::string> says;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Each runs against a board whose floppy also holds a read-only OLD.ZIP; none of them may
// change anything on the floppy.
const FailureCase kFailures[] = {
    {"missing_source",
     "/c copy N:\\12\\NOPE.ZIP A: > USE.TXT",
     {"File not found - N:\\12\\NOPE.ZIP", "        0 file(s) copied"}},
    {"source_in_missing_directory",
     "/c copy N:\\99\\GAME.ZIP A: > USE.TXT",
     {"File not found - N:\\99\\GAME.ZIP", "        0 file(s) copied"}},
    {"source_is_a_directory",
     "/c copy N:\\12 A: > USE.TXT",
     {"File not found - N:\\12", "        0 file(s) copied"}},
    {"wildcard_never_expands",
     "/c copy N:\\12\\*.ZIP A: > USE.TXT",
     {"File not found - N:\\12\\*.ZIP", "        0 file(s) copied"}},
    {"question_mark_never_expands",
     "/c copy N:\\12\\GAME.ZI? A: > USE.TXT",
     {"File not found - N:\\12\\GAME.ZI?", "        0 file(s) copied"}},
    {"dest_drive_unmapped",
     "/c copy N:\\12\\GAME.ZIP B: > USE.TXT",
     {"Invalid drive specification"}},
    {"source_drive_unmapped",
     "/c copy Q:\\12\\GAME.ZIP A: > USE.TXT",
     {"Invalid drive specification"}},
    {"dest_directory_missing",
     "/c copy N:\\12\\GAME.ZIP A:\\NODIR\\GAME.ZIP > USE.TXT",
     {"Path not found", "        0 file(s) copied"}},
    {"dest_directory_missing_trailing",
     "/c copy N:\\12\\GAME.ZIP A:\\NODIR\\ > USE.TXT",
     {"Path not found", "        0 file(s) copied"}},
    {"onto_itself_by_directory",
     "/c copy N:\\12\\GAME.ZIP N:\\12 > USE.TXT",
     {"File cannot be copied onto itself", "        0 file(s) copied"}},
    {"onto_itself_other_case",
     "/c copy N:\\12\\GAME.ZIP n:\\12\\game.zip > USE.TXT",
     {"File cannot be copied onto itself", "        0 file(s) copied"}},
    {"source_above_the_drive_root",
     "/c copy N:\\..\\floppy\\OLD.ZIP A:\\ORDER > USE.TXT",
     {"File not found - N:\\..\\floppy\\OLD.ZIP", "        0 file(s) copied"}},
    {"read_only_destination",
     "/c copy N:\\12\\GAME.ZIP A:\\OLD.ZIP > USE.TXT",
     {"Access denied", "        0 file(s) copied"}},
    {"wildcard_destination",
     "/c copy N:\\12\\GAME.ZIP A:\\*.ZIP > USE.TXT",
     {"File creation error", "        0 file(s) copied"}},
    {"unknown_command", "/c dir A: > USE.TXT", {"Bad command or file name"}},
    {"no_parameters", "/c copy > USE.TXT", {"Required parameter missing"}},
    {"too_many_parameters", "/c copy N:\\12\\GAME.ZIP A: B: > USE.TXT", {"Too many parameters"}},
    {"pipe_refused", "/c copy N:\\12\\GAME.ZIP A: | more > USE.TXT", {}},
};

class FailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, SaysWhyAndLeavesTheFloppyAlone) {
  const FailureCase& c = GetParam();
  Board board;
  const auto old = board.dir().Write("floppy/OLD.ZIP", "old");
  fs::permissions(old, fs::perms::owner_read | fs::perms::group_read);
  board.dir().Write("board/12/*.ZIP", "a file whose name holds a star");
  const RunResult run = board.Command(c.line);
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  if (c.says.empty()) {  // refused before any redirection: said on standard output
    EXPECT_EQ(run.out, CrLfLines({"Bad command or file name"}));
    EXPECT_FALSE(board.dir().Exists("USE.TXT"));
  } else {
    EXPECT_EQ(board.UseTxt(), CrLfLines(c.says));
  }
  EXPECT_EQ(Entries(board.floppy()), (std::vector<std::string>{"OLD.ZIP", "ORDER"}));
  EXPECT_TRUE(Entries(board.floppy() / "ORDER").empty());
  EXPECT_EQ(board.dir().Read("floppy/OLD.ZIP"), "old");
  EXPECT_EQ(board.dir().Read("board/12/GAME.ZIP"), board.content());
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureTest, testing::ValuesIn(kFailures),
                         [](const auto& test) { return std::string(test.param.name); });

// What reaches the disk, in order: the bytes, then the name (given in one step to a new file,
// by a rename over an old one), then the directory, and only then the message.
TEST(CopySync, TheCopyAndItsDirectoryAreSyncedBeforeItIsToldCopied) {
  for (const bool replacing : {false, true}) {
    const Board board;
    const fs::path log = board.dir() / "calls.log";
    const fs::path order = fs::canonical(board.floppy() / "ORDER");
    if (replacing) board.dir().Write("floppy/ORDER/GAME.ZIP", "old floppy content");
    testing_support::RunSpec spec;
    spec.program = "COMMAND.COM.interposable";  // the installed one is static: nothing to watch
    spec.args = {"/c copy N:\\12\\GAME.ZIP A:\\ORDER"};
    spec.cwd = board.dir().path();
    spec.env = {{"DOS_DRIVE_A", board.floppy().string()},
                {"DOS_DRIVE_N", (board.dir() / "board").string()},
                {"LD_PRELOAD", TOOLKIT_CALL_WATCH},
                {"TEST_CALL_LOG", log.string()}};
    const RunResult run = testing_support::Run(spec);
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(run.out, CrLfLines(kCopied));
    const std::string target = order.string() + "/GAME.ZIP";
    std::vector<std::string> calls;
    std::string calls_text = testing_support::ReadFile(log);
    for (std::size_t at = 0; at < calls_text.size();) {
      const std::size_t end = calls_text.find('\n', at);
      std::string call = calls_text.substr(at, end - at);
      at = end + 1;
      if (call.rfind("fsync regular " + order.string() + "/", 0) == 0) call = "fsync the copy";
      if (call.rfind("rename " + order.string() + "/.GAME.ZIP.", 0) == 0 &&
          call.ends_with(" " + target))
        call = "rename the copy";
      if (call.rfind("link " + order.string() + "/.GAME.ZIP.", 0) == 0) call = "hidden name";
      if (call == "link " + target) call = "name the copy";
      calls.push_back(call);
    }
    const std::vector<std::string> named =
        replacing ? std::vector<std::string>{"hidden name", "rename the copy"}
                  : std::vector<std::string>{"name the copy"};
    std::vector<std::string> expected{"fsync the copy"};
    expected.insert(expected.end(), named.begin(), named.end());
    expected.push_back("fsync directory " + order.string());
    expected.push_back("write standard output");
    EXPECT_EQ(calls, expected) << (replacing ? "replacing" : "new");
    EXPECT_EQ(Entries(board.floppy() / "ORDER"), std::vector<std::string>{"GAME.ZIP"});
    EXPECT_EQ(board.dir().Read("floppy/ORDER/GAME.ZIP"), board.content());
  }
}

// The directory of a copy that has taken its name cannot be opened or synced: the copy did not
// arrive. One that replaced an old file stays under its name (the old file is gone already,
// and removing the new one too would leave neither), told as a copy that may not have reached
// the disk; a new file is taken away again, leaving what was there.
int FailDirectoryOpen(const char* path, int flags, mode_t mode) {
  if ((flags & O_DIRECTORY) != 0 && (flags & O_TMPFILE) != O_TMPFILE) {
    errno = EIO;
    return -1;
  }
  return host::Libc().open(path, flags, mode);
}

int FailDirectorySync(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EIO;
    return -1;
  }
  return host::Libc().fsync(fd);
}

// What `work` writes to standard output.
template <typename Work>
std::string StandardOutputOf(const TempDir& dir, Work work) {
  std::fflush(stdout);
  const fs::path file = dir / "stdout";
  const int saved = ::dup(STDOUT_FILENO);
  const int into = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(into, STDOUT_FILENO);
  ::close(into);
  work();
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  return dir.Read("stdout");
}

TEST(CopySync, ACopyWhoseDirectoryCannotBeSyncedDidNotArrive) {
  const struct {
    const char* what;
    bool open_fails;  // else the directory's fsync fails
    bool replacing;
  } cases[] = {
      {"the directory cannot be opened, a file replaced", true, true},
      {"the directory cannot be synced, a file replaced", false, true},
      {"the directory cannot be synced, a new file", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const std::string content = Bytes(5000);
    const fs::path source = dir.Write("GAME.ZIP", content);
    fs::create_directory(dir / "floppy");
    if (c.replacing) dir.Write("floppy/GAME.ZIP", "the old copy");
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    command::Outcome outcome = command::Outcome::kCopied;
    const std::string said = StandardOutputOf(dir, [&] {
      host::ScopedOverride calls;
      if (c.open_fails)
        calls.calls().open = FailDirectoryOpen;
      else
        calls.calls().fsync = FailDirectorySync;
      outcome = command::TransferFile(fd, st, (dir / "floppy/GAME.ZIP").string(), 0644);
    });
    ::close(fd);
    EXPECT_EQ(outcome, command::Outcome::kCreationError);
    if (!c.replacing) {
      EXPECT_TRUE(Entries(dir / "floppy").empty());
      continue;
    }
    ASSERT_EQ(Entries(dir / "floppy"), std::vector<std::string>{"GAME.ZIP"});
    EXPECT_EQ(dir.Read("floppy/GAME.ZIP"), content);
    EXPECT_NE(said.find("may not have reached the disk: Input/output error"), std::string::npos)
        << said;
  }
}

// A drive is a directory. One whose variable names a file (an image) or a device (here a link
// to one, so that a copy that went wrong would replace the link, not the device) is a drive

}  // namespace
