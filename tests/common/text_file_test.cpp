// Text files read: lines of every ending and length, a file cut short, end of file at a
// Ctrl-Z, numbers, and the one-pass line reader.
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

// Every line ReadLine gives until Eof.
std::vector<std::string> LinesOf(const std::string& path) {
  files::RunContext run;
  files::TextFile file;
  file.Assign(run, path);
  file.Reset();
  std::vector<std::string> lines;
  base::String255 line;
  while (!file.Eof()) {
    file.ReadLine(line);
    lines.push_back(line.str());
  }
  file.Close();
  return lines;
}

TEST(TextFileRead, LineEndsAndLengths) {
  const std::string l255(255, 'a'), l256(256, 'b'), huge(100000, 'c');
  const std::string high = "\x80\xFF\xE9 caf\xC3\xA9";
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty file", "", {}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"LF only", "one\ntwo\n", {"one", "two"}},
      {"CR only", "one\rtwo\r", {"one", "two"}},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"no final line end", "one\r\ntwo", {"one", "two"}},
      {"empty lines", "\r\n\r\n\n\r", {"", "", "", ""}},
      {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"255 characters", l255 + "\r\nnext\r\n", {l255, "next"}},
      {"256 characters cut", l256 + "\r\nnext\r\n", {std::string(255, 'b'), "next"}},
      {"100,000 characters", huge + "\r\nnext", {std::string(255, 'c'), "next"}},
      {"Ctrl-Z ends the file", "one\r\ntw\x1Ao\r\nthree\r\n", {"one", "tw"}},
      {"Ctrl-Z at a line start", "one\r\n\x1A\r\nmore\r\n", {"one"}},
      {"Ctrl-Z first", "\x1Aone\r\n", {}},
      {"NUL and 8-bit bytes",
       std::string("a\0b", 3) + "\r\n" + high + "\r\n",
       {std::string("a\0b", 3), high}},
      {"tabs and blanks kept", " \tx \r\n", {" \tx "}},
      {"NUL first", std::string("\0a\r\nb", 5), {std::string("\0a", 2), "b"}},
      {"a NUL alone", std::string("\0\r\nb\r\n", 6), {std::string(1, '\0'), "b"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const auto path = dir.Write("in.txt", c.bytes);
    EXPECT_EQ(LinesOf(path.string()), c.lines) << c.what;
  }
}

// A CR LF split over the reader's 64 KiB buffer, and a long line running over it.
TEST(TextFileRead, LineEndsAcrossTheBufferBoundary) {
  TempDir dir;
  for (std::size_t first : {65533u, 65534u, 65535u, 65536u, 65537u}) {
    const std::string a(first, 'a');
    const auto path = dir.Write("in.txt", a + "\r\nb\r\nc");
    EXPECT_EQ(LinesOf(path.string()), (std::vector<std::string>{a.substr(0, 255), "b", "c"}))
        << first;
  }
  // A NUL as the first byte of the second buffer is a byte of the line, not its end.
  const std::string full(65534, 'a');
  EXPECT_EQ(LinesOf(dir.Write("nul.txt", full + "\r\n" + std::string("\0z\r\nlast", 8)).string()),
            (std::vector<std::string>{full.substr(0, 255), std::string("\0z", 2), "last"}));
  // Short lines that end exactly at the boundary, one by one.
  std::string bytes;
  std::vector<std::string> lines;
  for (int i = 0; bytes.size() < 200000; ++i) {
    lines.push_back(
        std::string(static_cast<std::size_t>(i % 300), static_cast<char>('a' + i % 26)));
    bytes += lines.back() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    if (lines.back().size() > 255) lines.back().resize(255);
  }
  EXPECT_EQ(LinesOf(dir.Write("many.txt", bytes).string()), lines);
}

TEST(TextFileRead, AFileCutShortBeforeItsFirstReadIsAReadError) {
  files::RunContext run;
  TempDir dir;
  const std::string path = dir.Write("big.txt", std::string(1 << 20, 'x') + "\r\n").string();
  EXPECT_EXIT(
      {
        files::TextFile file;
        file.Assign(run, path);
        file.Reset();
        if (::truncate(path.c_str(), 0) != 0) std::_Exit(1);
        (void)file.ReadLineView();
        std::_Exit(0);
      },
      testing::ExitedWithCode(100), "cut short while it was being read");
}

// A file that another program cuts short while it is read ends before the size it had when
// opened: that is the read error stop naming it, never its end, wherever the cut lands, in
// what the buffer took already or past it. A file that grows is no loss.
TEST(TextFileRead, AFileCutShortByAnotherProgramIsAReadError) {
  files::RunContext run;
  std::string lines;
  for (int i = 0; lines.size() < 200000; ++i) lines += "LINE" + std::to_string(i) + "\r\n";
  const struct {
    const char* what;
    std::string bytes;
    off_t cut_to;
    bool stops;
  } cases[] = {
      {"cut in the middle", lines, 100000, true},
      {"cut to nothing", lines, 0, true},
      {"cut by a few bytes", lines, static_cast<off_t>(lines.size()) - 5, true},
      // The buffer took all of it with the first read, but the file that ends is shorter.
      {"a small file cut after it was read", "one\r\ntwo\r\nthree\r\n", 7, true},
      {"grown", lines, static_cast<off_t>(lines.size()) + 100, false},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.Write("in.txt", c.bytes).string();
    const auto read_all = [&] {
      files::TextFile file;
      file.Assign(run, path);
      file.Reset();
      (void)file.ReadLineView();
      if (::truncate(path.c_str(), c.cut_to) != 0) std::_Exit(1);
      while (!file.Eof()) (void)file.ReadLineView();
      file.Close();
      std::_Exit(0);
    };
    if (c.stops)
      EXPECT_EXIT(read_all(), testing::ExitedWithCode(100),
                  "in.txt.*cut short while it was being read")
          << c.what;
    else
      EXPECT_EXIT(read_all(), testing::ExitedWithCode(0), "") << c.what;
  }
}

// A file that this program itself cuts short (replacing it, or the Ctrl-Z cut of Append)
// simply ends there for its readers; nothing they held of the lost part is read.
TEST(TextFileRead, AFileThisProgramCutsShortEndsThere) {
  files::RunContext run;
  const std::string big = std::string(200000, 'x') + "\r\nafter\r\n";
  const struct {
    const char* what;
    std::string bytes;
    bool append;  // else replaced
    std::vector<std::string> after_first_line;
  } cases[] = {
      {"replaced", "a\r\nb\r\nc\r\n", false, {}},
      {"replaced, larger than the read buffer", "first\r\n" + big, false, {}},
      {"cut at its Ctrl-Z by appending", "a\r\nb\r\n\x1A", true, {"b"}},
      {"cut at its Ctrl-Z, larger than the read buffer",
       "first\r\n" + big + "\x1A",
       true,
       {std::string(255, 'x'), "after"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.Write("in.txt", c.bytes).string();
    files::TextFile reader, writer;
    reader.Assign(run, path);
    reader.Reset();
    (void)reader.ReadLineView();
    writer.Assign(run, path);
    if (c.append)
      writer.Append();
    else
      writer.Rewrite();
    writer.WriteLine("new text that is not read");
    std::vector<std::string> rest;
    while (!reader.Eof()) rest.emplace_back(reader.ReadLineView());
    EXPECT_EQ(rest, c.after_first_line) << c.what;
    writer.Close();
    reader.Close();
  }
}

// A file opened again is read as it is now, however it changed since it was last read: in
// place with its size and time kept, grown, shrunk, or replaced by another file.
TEST(TextFileRead, OpenedAgainTheFileIsReadAsItIsNow) {
  files::RunContext run;
  TempDir dir;
  const std::string path = dir.Write("in.txt", "one\r\ntwo\r\n").string();
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  const struct {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> lines;
  } cases[] = {
      {"same size and time, bytes changed",
       [&] {
         const int fd = ::open(path.c_str(), O_WRONLY);
         ASSERT_EQ(::pwrite(fd, "ONE", 3, 0), 3);
         ::close(fd);
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       },
       {"ONE", "two"}},
      {"grown", [&] { dir.Write("in.txt", "one\r\ntwo\r\nthree\r\n"); }, {"one", "two", "three"}},
      {"shrunk", [&] { dir.Write("in.txt", "1\r\n"); }, {"1"}},
      {"replaced by another file",
       [&] {
         dir.Write("other.txt", "other\r\n");
         ASSERT_EQ(::rename((dir / "other.txt").c_str(), path.c_str()), 0);
       },
       {"other"}},
      {"emptied", [&] { dir.Write("in.txt", ""); }, {}},
      {"filled again", [&] { dir.Write("in.txt", "again\r\n"); }, {"again"}},
  };
  files::TextFile file;
  file.Assign(run, path);
  auto read_all = [&] {
    file.Reset();
    std::vector<std::string> lines;
    while (!file.Eof()) lines.emplace_back(file.ReadLineView());
    file.Close();
    return lines;
  };
  EXPECT_EQ(read_all(), (std::vector<std::string>{"one", "two"}));
  for (const auto& c : cases) {
    c.change();
    EXPECT_EQ(read_all(), c.lines) << c.what;
    EXPECT_EQ(read_all(), c.lines) << c.what << ", read twice";
  }
}

TEST(TextFileRead, EofAndReadsPastTheEnd) {
  files::RunContext run;
  TempDir dir;
  files::TextFile file;
  file.Assign(run, dir.Write("in.txt", "x\r\n\x1Arest").string());
  file.Reset();
  EXPECT_FALSE(file.Eof());
  EXPECT_EQ(file.ReadLineView(), "x");
  EXPECT_TRUE(file.Eof());  // at the Ctrl-Z
  EXPECT_EQ(file.ReadLineView(), "");
  EXPECT_TRUE(file.Eof());  // the Ctrl-Z stays
  file.Reset();             // again from the start
  EXPECT_EQ(file.ReadLineView(), "x");
  file.Close();
}

TEST(TextFileRead, Numbers) {
  files::RunContext run;
  const struct {
    const char* what;
    std::string bytes;
    std::vector<long> numbers;
  } cases[] = {
      {"words on lines", "12 -7\r\n  +3\t4\r\n", {12, -7, 3, 4, 0}},
      {"line ends of all kinds", "1\r2\n3\r\n\r\n4", {1, 2, 3, 4, 0}},
      {"empty", "", {0, 0}},
      {"blanks only", " \r\n\t ", {0}},
      {"Ctrl-Z ends", "5 \x1A 6", {5, 0, 0}},
      {"leading zeros", "007 -0", {7, 0}},
      {"the 64-bit range",
       "9223372036854775807 -9223372036854775808",
       {9223372036854775807L, -9223372036854775807L - 1}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    files::TextFile file;
    file.Assign(run, dir.Write("n.txt", c.bytes).string());
    file.Reset();
    for (long expected : c.numbers) EXPECT_EQ(file.ReadNumber(), expected) << c.what;
    file.Close();
  }
}

TEST(TextFileRead, NumberLeavesTheRestOfTheLine) {
  files::RunContext run;
  TempDir dir;
  files::TextFile file;
  file.Assign(run, dir.Write("n.txt", "42 tail\r\nnext\r\n").string());
  file.Reset();
  EXPECT_EQ(file.ReadNumber(), 42);
  EXPECT_EQ(file.ReadLineView(), " tail");
  EXPECT_EQ(file.ReadLineView(), "next");
  file.Close();
}

// The one-pass reader gives the lines reading them one by one gives, and, stopped after any
// of them, leaves the file where that reading would have left it.
TEST(TextFileRead, ForEachLineAgreesWithReadingLineByLine) {
  files::RunContext run;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"CR LF, LF, CR and no last line end", "a\r\nb\nc\rd"},
      {"empty lines", "\r\n\n\r\r\n\n"},
      {"LF CR is two line ends", "a\n\rb\n"},
      {"Ctrl-Z at a line's start",
       "a\r\n\x1A"
       "b\r\n"},
      {"Ctrl-Z inside a line",
       "a\r\nbc\x1A"
       "d\r\n"},
      {"Ctrl-Z first",
       "\x1A"
       "a\r\n"},
      {"empty file", ""},
      {"long lines cut to 255", std::string(300, 'a') + "\r\n" + std::string(255, 'b') + "\nc"},
      {"CR LF at the buffer's end", std::string(65534, 'x') + "\r\n\r\nafter\r\n"},
      {"CR ends the buffer, LF starts the next", std::string(65535, 'x') + "\r\nnext\r\n"},
      {"CR ends the buffer, no LF", std::string(65535, 'x') + "\rnext\r\n"},
      {"a line across the buffer's end", std::string(65530, 'x') + "\r\nacross the end\r\np"},
      {"a last line across the buffer's end", std::string(65533, 'x') + "\r\nlast"},
      {"Ctrl-Z at the buffer's start", std::string(65534, 'x') + "\r\n\x1A"
                                                                 "after\r\n"},
      {"a long line over two buffers", std::string(140000, 'l') + "\r\nnext\r\n"},
      {"a long line ended by Ctrl-Z in the next buffer", std::string(65600, 'l') + "\x1Amore"},
      {"many lines",
       [] {
         std::string bytes;
         for (int i = 0; i < 30000; ++i)
           bytes += std::string(i % 13, 'a') + (i % 3 ? "\r\n" : "\n");
         return bytes;
       }()},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.Write("in.txt", c.bytes).string();
    const std::vector<std::string> expected = LinesOf(path);
    std::vector<std::string> all;
    {
      files::TextFile file;
      file.Assign(run, path);
      file.Reset();
      files::ForEachLine(file, [&](std::string_view line) {
        all.emplace_back(line);
        return true;
      });
      EXPECT_TRUE(file.Eof()) << c.what;
      file.Close();
    }
    EXPECT_EQ(all, expected) << c.what;
    // Stopped after line `stop`, the rest read line by line.
    for (std::size_t stop :
         {std::size_t{0}, std::size_t{1}, expected.size() / 2, expected.size() - 1}) {
      if (stop >= expected.size()) continue;
      std::vector<std::string> lines;
      files::TextFile file;
      file.Assign(run, path);
      file.Reset();
      files::ForEachLine(file, [&](std::string_view line) {
        lines.emplace_back(line);
        return lines.size() <= stop;
      });
      while (!file.Eof()) lines.emplace_back(file.ReadLineView());
      file.Close();
      EXPECT_EQ(lines, expected) << c.what << ", stopped after line " << stop;
    }
  }
}

}  // namespace
