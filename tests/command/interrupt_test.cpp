// A copy stopped half-way, by Ctrl-C or a signal, leaves nothing on the floppy: neither the
// destination name nor the temporary file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;

struct InterruptCase {
  const char* name;
  int signal_number;
  int exit_code;       // -1: ended by the signal itself
  int ended_by;        // the signal that ended it, 0 for an exit
  bool needs_unnamed;  // only files without a name survive SIGKILL without a trace
};
void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

const InterruptCase kInterrupts[] = {
    {"ctrl_c", SIGINT, 255, 0, false},
    {"sigterm", SIGTERM, -1, SIGTERM, false},
    {"sighup", SIGHUP, -1, SIGHUP, false},
    {"sigkill", SIGKILL, -1, SIGKILL, true},
};

// The child holds a file open in the floppy directory: its copy is under way.
bool WritingInto(pid_t child, const fs::path& directory) {
  const std::string prefix = directory.string() + "/";
  std::error_code error;
  const fs::path open_files = "/proc/" + std::to_string(child) + "/fd";
  for (const auto& entry : fs::directory_iterator(open_files, error)) {
    const fs::path target = fs::read_symlink(entry.path(), error);
    if (!error && target.string().rfind(prefix, 0) == 0) return true;
  }
  return false;
}

bool UnnamedFilesIn(const fs::path& directory) {
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd >= 0) ::close(fd);
  return fd >= 0;
}

class InterruptTest : public testing::TestWithParam<InterruptCase> {};

TEST_P(InterruptTest, HalfCopyLeavesNothing) {
  const InterruptCase& c = GetParam();
  const testing_support::TempDir dir;
  {
    const std::string chunk(1 << 20, 'z');
    std::string big;
    for (int i = 0; i < 64; ++i) big += chunk;
    dir.Write("board/BIG.BIN", big);
  }
  fs::create_directories(dir / "floppy");
  if (c.needs_unnamed && !UnnamedFilesIn(dir / "floppy"))
    GTEST_SKIP() << "this file system has no unnamed files: SIGKILL leaves the hidden file";
  const std::string program = testing_support::BinPath("COMMAND.COM");
  std::string line = "/c copy N:\\BIG.BIN A: > " + (dir / "USE.TXT").string();
  std::string drive_a = "DOS_DRIVE_A=" + (dir / "floppy").string();
  std::string drive_n = "DOS_DRIVE_N=" + (dir / "board").string();
  char* argv[] = {const_cast<char*>(program.c_str()), line.data(), nullptr};
  char* envp[] = {drive_a.data(), drive_n.data(), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = -1;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, &attributes, argv, envp), 0);
  posix_spawnattr_destroy(&attributes);

  // Wait until the copy is under way, then stop it.
  bool caught = false;
  int status = 0;
  while (!caught) {
    if (WritingInto(child, dir / "floppy")) {
      caught = true;
      ::kill(child, c.signal_number);
    } else if (::waitpid(child, &status, WNOHANG) == child) {
      break;
    }
  }
  if (caught) ::waitpid(child, &status, 0);
  if (!caught) GTEST_SKIP() << "the copy ended before it could be interrupted";

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir / "floppy"))
    left.push_back(entry.path().filename().string());
  // A signal that comes once the copy is whole and being named finds it done: the copy then
  // arrives and is told copied (exit code 0), never a whole copy left behind a failure's code.
  // SIGKILL cannot wait: it may leave the whole copy under its name, nothing else.
  const bool arrived = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (arrived || (c.signal_number == SIGKILL && !left.empty())) {
    EXPECT_EQ(left, std::vector<std::string>{"BIG.BIN"});
    EXPECT_EQ(dir.Read("floppy/BIG.BIN"), dir.Read("board/BIG.BIN"));
    return;
  }
  if (c.ended_by != 0) {
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), c.ended_by);
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exit_code);
  }
  EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, testing::ValuesIn(kInterrupts),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
