// COMMAND.COM run as the copier runs it: one argument "/c copy ... > USE.TXT", drives mapped.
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

#include "file_transfer.hpp"
#include "program_runner.hpp"
#include "system_calls.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::CrLfLines;
using testing_support::RunResult;
using testing_support::TempDir;

const std::vector<std::string> kCopied = {"        1 file(s) copied"};
constexpr time_t kSourceTime = 981173106;  // 2001-02-03, a time no copy gets by itself

std::string Bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  return bytes;
}

std::vector<std::string> Entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

time_t ModificationTime(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mtime;
}

// A board with one file and a floppy with one directory. The board is drive N:, the floppy
// drive A:; the interpreter runs in the operator's directory, the temporary directory itself.
class Board {
 public:
  Board() {
    dir_.Write("board/12/GAME.ZIP", content_);
    fs::create_directories(floppy() / "ORDER");
    const struct timespec times[2] = {{kSourceTime, 0}, {kSourceTime, 0}};
    ::utimensat(AT_FDCWD, (dir_ / "board/12/GAME.ZIP").c_str(), times, 0);
  }
  fs::path floppy() const { return dir_ / "floppy"; }
  const TempDir& dir() const { return dir_; }
  const std::string& content() const { return content_; }

  RunResult Command(const std::string& line) const {
    return testing_support::Run({"COMMAND.COM",
                                 {line},
                                 dir_.path(),
                                 "",
                                 {{"DOS_DRIVE_A", floppy().string()},
                                  {"DOS_DRIVE_N", (dir_ / "board").string()}}});
  }
  // The line the copier builds, output sent to USE.TXT.
  RunResult Copy(const std::string& source, const std::string& dest) const {
    return Command("/c copy " + source + " " + dest + " > USE.TXT");
  }
  std::string UseTxt() const { return dir_.Exists("USE.TXT") ? dir_.Read("USE.TXT") : "(none)"; }

 private:
  TempDir dir_;
  std::string content_ = Bytes(70000);
};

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
  ASSERT_TRUE(board.dir().Exists(c.arrives)) << "entries: " << testing::PrintToString(
      Entries(board.floppy()));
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
      {"link to a file elsewhere, copy to the drive", "GAME.ZIP", "../elsewhere/TARGET.ZIP",
       "A:"},
      {"link to a file elsewhere, named", "GAME.ZIP", "../elsewhere/TARGET.ZIP",
       "A:\\GAME.ZIP"},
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
  const struct { mode_t source; mode_t mask; mode_t copy; } cases[] = {
      {0600, 022, 0600}, {0640, 022, 0640}, {0755, 022, 0755}, {0444, 022, 0444},
      {0666, 022, 0644}, {0644, 077, 0600}, {04755, 022, 0755}, {02750, 022, 0750},
      {06777, 0, 0777},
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
    {"missing_source", "/c copy N:\\12\\NOPE.ZIP A: > USE.TXT",
     {"File not found - N:\\12\\NOPE.ZIP", "        0 file(s) copied"}},
    {"source_in_missing_directory", "/c copy N:\\99\\GAME.ZIP A: > USE.TXT",
     {"File not found - N:\\99\\GAME.ZIP", "        0 file(s) copied"}},
    {"source_is_a_directory", "/c copy N:\\12 A: > USE.TXT",
     {"File not found - N:\\12", "        0 file(s) copied"}},
    {"wildcard_never_expands", "/c copy N:\\12\\*.ZIP A: > USE.TXT",
     {"File not found - N:\\12\\*.ZIP", "        0 file(s) copied"}},
    {"question_mark_never_expands", "/c copy N:\\12\\GAME.ZI? A: > USE.TXT",
     {"File not found - N:\\12\\GAME.ZI?", "        0 file(s) copied"}},
    {"dest_drive_unmapped", "/c copy N:\\12\\GAME.ZIP B: > USE.TXT",
     {"Invalid drive specification"}},
    {"source_drive_unmapped", "/c copy Q:\\12\\GAME.ZIP A: > USE.TXT",
     {"Invalid drive specification"}},
    {"dest_directory_missing", "/c copy N:\\12\\GAME.ZIP A:\\NODIR\\GAME.ZIP > USE.TXT",
     {"Path not found", "        0 file(s) copied"}},
    {"dest_directory_missing_trailing", "/c copy N:\\12\\GAME.ZIP A:\\NODIR\\ > USE.TXT",
     {"Path not found", "        0 file(s) copied"}},
    {"onto_itself_by_directory", "/c copy N:\\12\\GAME.ZIP N:\\12 > USE.TXT",
     {"File cannot be copied onto itself", "        0 file(s) copied"}},
    {"onto_itself_other_case", "/c copy N:\\12\\GAME.ZIP n:\\12\\game.zip > USE.TXT",
     {"File cannot be copied onto itself", "        0 file(s) copied"}},
    {"source_above_the_drive_root", "/c copy N:\\..\\floppy\\OLD.ZIP A:\\ORDER > USE.TXT",
     {"File not found - N:\\..\\floppy\\OLD.ZIP", "        0 file(s) copied"}},
    {"read_only_destination", "/c copy N:\\12\\GAME.ZIP A:\\OLD.ZIP > USE.TXT",
     {"Access denied", "        0 file(s) copied"}},
    {"wildcard_destination", "/c copy N:\\12\\GAME.ZIP A:\\*.ZIP > USE.TXT",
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
      if (c.open_fails) calls.calls().open = FailDirectoryOpen;
      else calls.calls().fsync = FailDirectorySync;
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
// that is not there: as destination and as source, the named file stays as it was.
TEST(CopyDrives, ADriveThatNamesAFileOrADeviceIsNotThere) {
  const struct { const char* what; std::string line; } cases[] = {
      {"to the drive", "/c copy N:\\12\\GAME.ZIP A: > USE.TXT"},
      {"to its root", "/c copy N:\\12\\GAME.ZIP A:\\ > USE.TXT"},
      {"to its parent", "/c copy N:\\12\\GAME.ZIP A:\\.. > USE.TXT"},
      {"to a file on it", "/c copy N:\\12\\GAME.ZIP A:GAME.ZIP > USE.TXT"},
      {"from the drive", "/c copy A: N:\\12\\NEW.ZIP > USE.TXT"},
  };
  for (const char* kind : {"image", "device"}) {
    for (const auto& c : cases) {
      Board board;
      const fs::path drive = board.dir() / "drive";
      if (std::string(kind) == "image") board.dir().Write("drive", "a floppy image");
      else fs::create_symlink("/dev/null", drive);
      const RunResult run = testing_support::Run(
          {"COMMAND.COM", {c.line}, board.dir().path(), "",
           {{"DOS_DRIVE_A", drive.string()}, {"DOS_DRIVE_N", (board.dir() / "board").string()}}});
      const std::string what = std::string(kind) + ", " + c.what;
      EXPECT_EQ(run.exit_code, 1) << what << "\n" << run.out << run.err;
      EXPECT_EQ(board.UseTxt(), CrLfLines({"Invalid drive specification"})) << what;
      if (std::string(kind) == "image") EXPECT_EQ(board.dir().Read("drive"), "a floppy image") << what;
      else EXPECT_TRUE(fs::is_symlink(drive)) << what;
      EXPECT_EQ(Entries(board.dir() / "board/12"), std::vector<std::string>{"GAME.ZIP"}) << what;
    }
  }
}

// The message in USE.TXT is the one DOS gives; standard error, which the operator sees, says
// why: the drive's variable not set, naming nothing, or leading into a loop of symbolic links
// (itself, or a directory on its way), and a loop on the way to the file named. A destination
// that ends in a separator is a directory: a link or a file of that name is never replaced.
TEST(CopyReasons, WhatIsNotThereIsToldWhy) {
  const struct {
    const char* what;
    std::string drive_a;  // relative to the board; "" leaves DOS_DRIVE_A unset
    std::string line;
    std::vector<std::string> says;
    std::string reason;  // on standard error
  } cases[] = {
      {"destination drive not set", "", "/c copy N:\\12\\GAME.ZIP A: > USE.TXT",
       {"Invalid drive specification"},
       "COMMAND.COM: drive A: is not mapped; set DOS_DRIVE_A to the host directory that stands "
       "for it\n"},
      {"destination drive names nothing", "nothing", "/c copy N:\\12\\GAME.ZIP A: > USE.TXT",
       {"Invalid drive specification"},
       "COMMAND.COM: drive A: (DOS_DRIVE_A) is no drive: \"@/nothing\" is not there: No such "
       "file or directory\n"},
      {"source drive names nothing", "nothing", "/c copy A:\\GAME.ZIP N:\\12\\NEW.ZIP > USE.TXT",
       {"Invalid drive specification"},
       "COMMAND.COM: drive A: (DOS_DRIVE_A) is no drive: \"@/nothing\" is not there: No such "
       "file or directory\n"},
      {"drive is a loop", "loop", "/c copy N:\\12\\GAME.ZIP A: > USE.TXT",
       {"Invalid drive specification"},
       "COMMAND.COM: drive A: (DOS_DRIVE_A) is no drive: \"@/loop\" leads into a loop of "
       "symbolic links: Too many levels of symbolic links\n"},
      {"drive through a loop", "loop/floppy", "/c copy N:\\12\\GAME.ZIP A: > USE.TXT",
       {"Invalid drive specification"},
       "COMMAND.COM: drive A: (DOS_DRIVE_A) is no drive: \"@/loop/floppy\" leads into a loop of "
       "symbolic links: Too many levels of symbolic links\n"},
      {"source file is a loop", "floppy", "/c copy N:\\12\\LOOP.ZIP A: > USE.TXT",
       {"File not found - N:\\12\\LOOP.ZIP", "        0 file(s) copied"},
       "COMMAND.COM: N:\\12\\LOOP.ZIP: \"@/board/12/LOOP.ZIP\" leads into a loop of symbolic "
       "links: Too many levels of symbolic links\n"},
      {"source directory is a loop", "floppy", "/c copy N:\\LOOP\\GAME.ZIP A: > USE.TXT",
       {"File not found - N:\\LOOP\\GAME.ZIP", "        0 file(s) copied"},
       "COMMAND.COM: N:\\LOOP\\GAME.ZIP: \"@/board/LOOP/GAME.ZIP\" leads into a loop of "
       "symbolic links: Too many levels of symbolic links\n"},
      {"destination directory is a loop", "floppy", "/c copy N:\\12\\GAME.ZIP A:\\LOOP\\ > USE.TXT",
       {"Path not found", "        0 file(s) copied"},
       "COMMAND.COM: A:\\LOOP\\: \"@/floppy/LOOP\" leads into a loop of symbolic links: Too many "
       "levels of symbolic links\n"},
      {"destination file named as a directory", "floppy",
       "/c copy N:\\12\\GAME.ZIP A:\\OLD.ZIP\\ > USE.TXT",
       {"Path not found", "        0 file(s) copied"}, ""},
      {"a file not there says no more", "floppy", "/c copy N:\\12\\NOPE.ZIP A: > USE.TXT",
       {"File not found - N:\\12\\NOPE.ZIP", "        0 file(s) copied"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    const fs::path root = board.dir().path();
    fs::create_symlink("loop.2", root / "loop");
    fs::create_symlink("loop", root / "loop.2");
    fs::create_symlink("LOOP.2", root / "board/LOOP");
    fs::create_symlink("LOOP", root / "board/LOOP.2");
    fs::create_symlink("LOOP.2", root / "floppy/LOOP");
    fs::create_symlink("LOOP", root / "floppy/LOOP.2");
    fs::create_symlink("LOOP.2", root / "board/12/LOOP.ZIP");
    fs::create_symlink("LOOP.ZIP", root / "board/12/LOOP.2");
    board.dir().Write("floppy/OLD.ZIP", "old");
    std::map<std::string, std::string> env = {{"DOS_DRIVE_N", (root / "board").string()}};
    if (!c.drive_a.empty()) env["DOS_DRIVE_A"] = (root / c.drive_a).string();
    const RunResult run = testing_support::Run({"COMMAND.COM", {c.line}, root, "", env});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(board.UseTxt(), CrLfLines(c.says));
    std::string reason = c.reason;
    for (std::size_t at; (at = reason.find('@')) != std::string::npos;)
      reason.replace(at, 1, root.string());
    EXPECT_EQ(run.err, reason);
    EXPECT_EQ(Entries(board.floppy()),
              (std::vector<std::string>{"LOOP", "LOOP.2", "OLD.ZIP", "ORDER"}));
    EXPECT_TRUE(fs::is_symlink(root / "floppy/LOOP"));
    EXPECT_EQ(board.dir().Read("floppy/OLD.ZIP"), "old");
  }
}

TEST(CopyAccess, UnreadableSourceIsAccessDenied) {
  if (const std::string& why = testing_support::WhyNotUnprivileged(); !why.empty())
    GTEST_SKIP() << why;
  Board board;
  const auto secret = board.dir().Write("board/12/SECRET.ZIP", "secret");
  fs::permissions(secret, fs::perms::owner_read);
  fs::permissions(board.dir().path(), fs::perms::all);
  fs::permissions(board.floppy(), fs::perms::all);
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
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    struct rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  struct rlimit saved_ {};
};

TEST(CopyDiskFull, FileSizeLimitLeavesNoPartialFile) {
  Board board;
  board.dir().Write("floppy/GAME.ZIP", "the copy of last week");
  RunResult run;
  {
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
  for (const Case c : {Case{-1, false}, Case{0, true}, Case{1, true}}) {
    Board board;
    RunResult run;
    {
      const long size = static_cast<long>(board.content().size());
      const FileSizeLimit limit(static_cast<rlim_t>(size + c.over));
      run = board.Copy("N:\\12\\GAME.ZIP", "A:");
    }
    const std::string what = "limit " + std::to_string(c.over) + " from the size";
    EXPECT_EQ(run.exit_code, c.copied ? 0 : 1) << what << "\n" << run.err;
    const std::vector<std::string> refused = {"Insufficient disk space",
                                              "        0 file(s) copied"};
    const std::vector<std::string>& told = c.copied ? kCopied : refused;
    EXPECT_EQ(board.UseTxt(), CrLfLines(told)) << what;
    if (c.copied) EXPECT_EQ(board.dir().Read("floppy/GAME.ZIP"), board.content()) << what;
    else EXPECT_EQ(Entries(board.floppy()), (std::vector<std::string>{"ORDER"})) << what;
  }
}

// Some kernels refuse a copy_file_range asking for bytes at the file size limit even when the
// source has none left to give: the one more call that finds the end fails with EFBIG.
ssize_t CopyRefusedAtTheLimit(int from, off_t* from_offset, int to, off_t* to_offset,
                              std::size_t size, unsigned int flags) {
  struct rlimit limit {};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  const off_t at = to_offset != nullptr ? *to_offset : ::lseek(to, 0, SEEK_CUR);
  if (size > 0 && limit.rlim_cur != RLIM_INFINITY && static_cast<rlim_t>(at) >= limit.rlim_cur) {
    errno = EFBIG;
    return -1;
  }
  return host::Libc().copy_file_range(from, from_offset, to, to_offset, size, flags);
}

TEST(CopyDiskFull, AFileAsLargeAsTheLimitFitsWhereTheKernelRefusesTheLastCall) {
  struct Case {
    long over;  // the limit less the file's size
    command::Outcome outcome;
  };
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
      host::ScopedOverride calls;
      calls.calls().copy_file_range = CopyRefusedAtTheLimit;
      const FileSizeLimit limit(static_cast<rlim_t>(static_cast<long>(content.size()) + c.over));
      outcome = command::TransferFile(fd, st, (dir / "floppy/GAME.ZIP").string(), 0644);
    }
    ::close(fd);
    const std::string what = "limit " + std::to_string(c.over) + " from the size";
    EXPECT_EQ(outcome, c.outcome) << what;
    if (c.outcome == command::Outcome::kCopied)
      EXPECT_EQ(dir.Read("floppy/GAME.ZIP"), content) << what;
    else
      EXPECT_TRUE(Entries(dir / "floppy").empty()) << what;
  }
}

// A real full file system: a small memory file system mounted over the floppy directory.
class SmallMount {
 public:
  explicit SmallMount(const fs::path& where) : where_(where) {
    if (::geteuid() != 0) {
      why_not_ = "not root, cannot mount a small file system";
      return;
    }
    if (::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=32k") != 0) {
      why_not_ = std::string("mount of a 32 KiB tmpfs failed: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallMount() {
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
  const SmallMount mount(board.floppy());
  if (!mount.mounted()) {
    std::printf("skipped: %s\n", mount.why_not().c_str());
    GTEST_SKIP() << mount.why_not();
  }
  const RunResult run = board.Copy("N:\\12\\GAME.ZIP", "A:");
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(board.UseTxt(), CrLfLines({"Insufficient disk space", "        0 file(s) copied"}));
  EXPECT_TRUE(Entries(board.floppy()).empty());
}

struct RedirectCase {
  const char* name;
  std::string line;
  std::string file;      // what the redirection writes to, relative to the directory
  std::string before;    // its content before the run, "" for none
  std::string after;
  int exit_code;
};
void PrintTo(const RedirectCase& c, std::ostream* os) { *os << c.name; }

const RedirectCase kRedirects[] = {
    {"create_replaces", "/c copy N:\\12\\GAME.ZIP A: > USE.TXT", "USE.TXT",
     "a long old content\r\n", CrLfLines(kCopied), 0},
    {"append_adds", "/c copy N:\\12\\GAME.ZIP A: >> USE.TXT", "USE.TXT", "old\r\n",
     "old\r\n" + CrLfLines(kCopied), 0},
    {"append_creates", "/c copy N:\\12\\GAME.ZIP A:>>USE.TXT", "USE.TXT", "",
     CrLfLines(kCopied), 0},
    {"target_other_case", "/c copy N:\\12\\GAME.ZIP A: > use.txt", "USE.TXT", "old\r\n",
     CrLfLines(kCopied), 0},
    {"target_on_a_drive", "/c copy N:\\12\\GAME.ZIP A:\\ORDER >A:\\LOG.TXT", "floppy/LOG.TXT",
     "", CrLfLines(kCopied), 0},
    {"target_quoted_with_blank", "/c copy N:\\12\\GAME.ZIP A: > \"my log.txt\"", "my log.txt",
     "", CrLfLines(kCopied), 0},
    {"redirection_first", "/c >USE.TXT copy N:\\12\\GAME.ZIP A:", "USE.TXT", "",
     CrLfLines(kCopied), 0},
    {"failure_goes_there_too", "/c copy N:\\12\\NONE A: > USE.TXT", "USE.TXT", "",
     CrLfLines({"File not found - N:\\12\\NONE", "        0 file(s) copied"}), 1},
    {"failure_replaces_a_longer_file", "/c copy N:\\12\\NONE A: > USE.TXT", "USE.TXT",
     std::string(5000, 'x') + "\r\n",
     CrLfLines({"File not found - N:\\12\\NONE", "        0 file(s) copied"}), 1},
    {"a_shorter_message_over_the_same", "/c copy N:\\12\\GAME.ZIP A: > USE.TXT", "USE.TXT",
     CrLfLines(kCopied) + "Insufficient disk space\r\n", CrLfLines(kCopied), 0},
    {"first_of_two_creates_is_left_empty",
     "/c copy N:\\12\\GAME.ZIP A: > FIRST.TXT > USE.TXT", "FIRST.TXT", "old\r\n", "", 0},
    {"second_of_two_creates_takes_it", "/c copy N:\\12\\GAME.ZIP A: > FIRST.TXT > USE.TXT",
     "USE.TXT", "a long old content\r\n", CrLfLines(kCopied), 0},
    {"command_in_capitals", "/C COPY N:\\12\\GAME.ZIP A: > USE.TXT", "USE.TXT", "",
     CrLfLines(kCopied), 0},
    {"command_mixed_case", "/c CoPy N:\\12\\GAME.ZIP A: > USE.TXT", "USE.TXT", "",
     CrLfLines(kCopied), 0},
};

class RedirectTest : public testing::TestWithParam<RedirectCase> {};

TEST_P(RedirectTest, OutputLandsInTheTarget) {
  const RedirectCase& c = GetParam();
  Board board;
  if (!c.before.empty()) board.dir().Write(c.file, c.before);
  const RunResult run = board.Command(c.line);
  EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  ASSERT_TRUE(board.dir().Exists(c.file));
  EXPECT_EQ(board.dir().Read(c.file), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, RedirectTest, testing::ValuesIn(kRedirects),
                         [](const auto& test) { return std::string(test.param.name); });

struct RedirectFailureCase {
  const char* name;
  std::string line;
  std::string says;
};
void PrintTo(const RedirectFailureCase& c, std::ostream* os) { *os << c.name; }

const RedirectFailureCase kRedirectFailures[] = {
    {"input_missing", "/c copy N:\\12\\GAME.ZIP A: < IN.TXT", "File not found - IN.TXT"},
    {"output_in_missing_directory", "/c copy N:\\12\\GAME.ZIP A: > NODIR\\USE.TXT",
     "File creation error"},
    {"output_on_unmapped_drive", "/c copy N:\\12\\GAME.ZIP A: > B:\\USE.TXT",
     "File creation error"},
    {"output_onto_a_directory", "/c copy N:\\12\\GAME.ZIP A: > board", "File creation error"},
    {"output_name_with_star", "/c copy N:\\12\\GAME.ZIP A: > USE*.TXT", "File creation error"},
};

class RedirectFailureTest : public testing::TestWithParam<RedirectFailureCase> {};

TEST_P(RedirectFailureTest, NothingIsCopied) {
  const RedirectFailureCase& c = GetParam();
  Board board;
  const RunResult run = board.Command(c.line);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, CrLfLines({c.says}));
  EXPECT_EQ(Entries(board.floppy()), (std::vector<std::string>{"ORDER"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, RedirectFailureTest, testing::ValuesIn(kRedirectFailures),
                         [](const auto& test) { return std::string(test.param.name); });

// The exit code says whether the copy arrived, also when what the interpreter says cannot be
// written (a full disk under USE.TXT): the copier must not copy again a file that is there.
TEST(CopyMessages, AMessageThatCannotBeWrittenLeavesTheExitCodeToTheCopy) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to write to";
  const struct {
    const char* what;
    std::string line;
    int exit_code;
    std::vector<std::string> floppy;
    std::string told;  // on standard error
  } cases[] = {
      {"the copy arrives", "/c copy N:\\12\\GAME.ZIP A: > /dev/full", 0, {"GAME.ZIP", "ORDER"},
       "cannot write \"        1 file(s) copied\" to standard output: No space left on device"},
      {"the copy fails", "/c copy N:\\12\\NONE A: > /dev/full", 1, {"ORDER"},
       "cannot write \"File not found - N:\\12\\NONE\" to standard output"},
  };
  for (const auto& c : cases) {
    Board board;
    const RunResult run = board.Command(c.line);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.what << "\n" << run.out << run.err;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_NE(run.err.find("COMMAND.COM: " + c.told), std::string::npos) << c.what << run.err;
    EXPECT_EQ(Entries(board.floppy()), c.floppy) << c.what;
  }
}

TEST(CopyNames, BlankInQuotedNamesOnBothSides) {
  Board board;
  board.dir().Write("board/12/MY GAME.ZIP", "spaced");
  fs::create_directories(board.floppy() / "NEW ORDER");
  const RunResult run =
      board.Command("/c copy \"N:\\12\\my game.zip\" \"A:\\NEW ORDER\" > USE.TXT");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(board.UseTxt(), CrLfLines(kCopied));
  EXPECT_EQ(board.dir().Read("floppy/NEW ORDER/MY GAME.ZIP"), "spaced");
}

TEST(CopyNames, UnquotedBlankSplitsTheName) {
  Board board;
  board.dir().Write("board/12/MY GAME.ZIP", "spaced");
  const RunResult run = board.Command("/c copy N:\\12\\MY GAME.ZIP A: > USE.TXT");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(board.UseTxt(), CrLfLines({"Too many parameters"}));
}

// The longest line a command tail holds, and one character more.
TEST(CopyLine, LineOf126CharactersIsTakenWhole) {
  Board board;
  const std::string source(60, 'S');
  const std::string head = "/c copy N:\\12\\" + source + " A:\\ORDER\\";
  const std::string tail = " > USE.TXT";
  const std::string dest(126 - head.size() - tail.size(), 'D');
  board.dir().Write("board/12/" + source, "long");
  const std::string line = head + dest + tail;
  ASSERT_EQ(line.size(), 126u);
  const RunResult run = board.Command(line);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(board.UseTxt(), CrLfLines(kCopied));
  EXPECT_EQ(board.dir().Read("floppy/ORDER/" + dest), "long");

  const RunResult longer = board.Command(line + "T");
  EXPECT_EQ(longer.exit_code, 1);
  EXPECT_EQ(longer.out, CrLfLines({"Bad command or file name"}));
  EXPECT_FALSE(board.dir().Exists("USE.TXTT"));
}

TEST(CopyLine, WordsGivenApartAreJoined) {
  Board board;
  const RunResult run = testing_support::Run(
      {"COMMAND.COM",
       {"/c", "copy", "N:\\12\\GAME.ZIP", "A:"},
       board.dir().path(),
       "",
       {{"DOS_DRIVE_A", board.floppy().string()},
        {"DOS_DRIVE_N", (board.dir() / "board").string()}}});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, CrLfLines(kCopied));
  EXPECT_TRUE(board.dir().Exists("floppy/GAME.ZIP"));
}

TEST(CopyLine, WithoutSlashCItSaysWhatItIsForAndFails) {
  Board board;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"copy N:\\12\\GAME.ZIP A:"}, {"/k", "copy"}}) {
    const RunResult run = testing_support::Run(
        {"COMMAND.COM", args, board.dir().path(), "",
         {{"DOS_DRIVE_A", board.floppy().string()},
          {"DOS_DRIVE_N", (board.dir() / "board").string()}}});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("/c copy SOURCE DEST"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    EXPECT_EQ(Entries(board.floppy()), (std::vector<std::string>{"ORDER"}));
  }
}

TEST(CopyLine, EmptyLineDoesNothing) {
  Board board;
  const RunResult run = board.Command("/c");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
}

}  // namespace
