// Text files written: lines, numbers and bytes, the append that cuts at a Ctrl-Z, the names
// files are created under, and the blocks a whole file is written in.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "files/run_context.hpp"
#include "files/text_file.hpp"
#include "host/system_calls.hpp"
#include "names/dos_names.hpp"
#include "program_runner.hpp"
#include "scoped_environment.hpp"
namespace {

using testing_support::TempDir;

TEST(TextFileWrite, LinesNumbersAndBytes) {
  files::RunContext run;
  TempDir dir;
  const std::string path = (dir / "out.txt").string();
  files::TextFile file;
  file.Assign(run, path);
  file.Rewrite();
  file.WriteLine("one");
  file.Write(std::string("a\0\x1A\xFF", 4));
  file.WriteNumber(-42);
  file.Write(' ');
  file.WriteNumber(0);
  file.WriteLine();
  file.WriteLine(std::string(300, 'x'));
  file.Close();
  EXPECT_EQ(dir.Read("out.txt"), "one\r\n" + std::string("a\0\x1A\xFF", 4) + "-42 0\r\n" +
                                     std::string(300, 'x') + "\r\n");
  file.Rewrite();  // replaces
  file.Close();
  EXPECT_EQ(dir.Read("out.txt"), "");
}

TEST(TextFileWrite, AppendCutsAtTheFirstCtrlZInTheLast128Bytes) {
  files::RunContext run;
  const std::string k200(200, 'k');
  const struct {
    const char* what;
    std::string before;
    std::string after;
  } cases[] = {
      {"no Ctrl-Z", "old\r\n", "old\r\nnew\r\n"},
      {"Ctrl-Z at the end", "old\r\n\x1A", "old\r\nnew\r\n"},
      {"first of several", "old\x1A\r\nx\x1A", "oldnew\r\n"},
      {"only Ctrl-Z", "\x1A", "new\r\n"},
      {"empty file", "", "new\r\n"},
      {"Ctrl-Z just inside the last 128", "\x1A" + std::string(127, 'k'), "new\r\n"},
      {"Ctrl-Z just outside the last 128", "\x1A" + std::string(128, 'k'),
       "\x1A" + std::string(128, 'k') + "new\r\n"},
      {"earlier one kept, later one cut", "\x1A" + k200 + "\x1A" + "zz", "\x1A" + k200 + "new\r\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    dir.Write("log.txt", c.before);
    files::TextFile file;
    file.Assign(run, (dir / "log.txt").string());
    file.Append();
    file.WriteLine("new");
    file.Close();
    EXPECT_EQ(dir.Read("log.txt"), c.after) << c.what;
  }
}

TEST(TextFileWrite, CreatedFilesKeepTheGivenNameAndExistingOnesTheirOwn) {
  files::RunContext run;
  TempDir dir;
  testing_support::ScopedEnvironment env;
  env.Set("DOS_DRIVE_W", dir.path());
  dir.Write("Files.Lst", "old\r\n");
  files::TextFile file;
  file.Assign(run, "W:\\FILES.LST");  // matches Files.Lst: that file is replaced
  file.Rewrite();
  file.WriteLine("new");
  file.Close();
  EXPECT_EQ(dir.Read("Files.Lst"), "new\r\n");
  EXPECT_FALSE(dir.Exists("FILES.LST"));
  file.Assign(run, "W:\\Kopalo.Txt");
  file.Rewrite();
  file.Close();
  EXPECT_TRUE(dir.Exists("Kopalo.Txt"));
  file.Assign(run, "w:\\kopalo.txt");
  file.Erase();
  EXPECT_FALSE(dir.Exists("Kopalo.Txt"));
}

// What the writes of a file look like from the system's side: their sizes, and how often the
// stop signals were held meanwhile.
struct WriteTrace {
  std::vector<std::size_t> writes;
  int holds = 0;
};
WriteTrace& Trace() {
  static WriteTrace trace;
  return trace;
}
ssize_t TracedWrite(int fd, const void* bytes, std::size_t size) {
  Trace().writes.push_back(size);
  return host::Libc().write(fd, bytes, size);
}
int TracedSigprocmask(int how, const sigset_t* set, sigset_t* previous) {
  if (how == SIG_BLOCK) ++Trace().holds;
  return host::Libc().sigprocmask(how, set, previous);
}

// A file of use only whole, or written in blocks, gets few large writes, each under one hold
// of the stop signals; one whose lines must reach the disk as written still gets every line
// at its end.
TEST(TextFileWrite, BlocksAreLargeAndHeldOnceEachWhileLinesStayLineByLine) {
  enum class Way { kWhole, kInBlocks, kLineByLine };
  const struct {
    Way way;
    const char* what;
  } cases[] = {{Way::kWhole, "written whole"},
               {Way::kInBlocks, "written in blocks"},
               {Way::kLineByLine, "written line by line"}};
  const std::string line(98, 'x');  // 100 bytes with its CR LF
  constexpr int kLines = 10000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files::RunContext run;
    TempDir dir;
    files::TextFile file;
    file.Assign(run, (dir / "out.txt").string());
    file.Rewrite({.in_blocks = c.way == Way::kInBlocks, .whole = c.way == Way::kWhole});
    Trace() = {};
    {
      host::ScopedOverride calls;
      calls.calls().write = TracedWrite;
      calls.calls().sigprocmask = TracedSigprocmask;
      for (int i = 0; i < kLines; ++i) file.WriteLine(line);
    }
    const WriteTrace trace = Trace();
    file.Close();
    EXPECT_EQ(dir.Read("out.txt").size(), kLines * (line.size() + 2));
    if (c.way == Way::kLineByLine) {
      EXPECT_EQ(trace.writes, std::vector<std::size_t>(kLines, line.size() + 2));
      continue;
    }
    ASSERT_FALSE(trace.writes.empty());
    for (std::size_t size : trace.writes) EXPECT_GE(size, 64u * 1024);
    EXPECT_LE(trace.writes.size(), kLines * (line.size() + 2) / (64 * 1024));
    EXPECT_EQ(trace.holds, static_cast<int>(trace.writes.size()));
  }
}

}  // namespace
