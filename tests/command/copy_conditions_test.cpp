// COMMAND.COM started as it may be: with a standard file closed, and as an ordinary user
// rather than root. The copy is the same copy either way.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::RunResult;
using testing_support::TempDir;

constexpr const char* kCopied = "        1 file(s) copied\r\n";
constexpr uid_t kUser = 65534;

std::vector<std::string> Entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Board {
 public:
  Board() {
    dir_.Write("board/GAME.ZIP", content_);
    fs::create_directories(dir_ / "floppy");
  }
  const TempDir& dir() const { return dir_; }
  const std::string& content() const { return content_; }
  std::map<std::string, std::string> Drives() const {
    return {{"DOS_DRIVE_A", (dir_ / "floppy").string()},
            {"DOS_DRIVE_N", (dir_ / "board").string()}};
  }

 private:
  TempDir dir_;
  std::string content_ = std::string(70000, 'b');
};

// The descriptors a program opens take the lowest free number: with a standard file closed,
// the first file it opens (the source, or a redirection's file) takes that file's number.
TEST(CopyStandardFiles, AStandardFileClosedChangesNothing) {
  const struct {
    const char* what;
    const char* closed;  // as the shell closes it
    std::string line;
    bool replacing;
    std::string out;      // on standard output
    std::string use_txt;  // "" for no USE.TXT
  } cases[] = {
      {"to the drive", "<&-", "/c copy N:\\GAME.ZIP A:", false, kCopied, ""},
      {"over an old file", "<&-", "/c copy N:\\GAME.ZIP A:", true, kCopied, ""},
      {"output to a file", "<&-", "/c copy N:\\GAME.ZIP A: > USE.TXT", true, "", kCopied},
      {"input from a file", "<&-", "/c copy N:\\GAME.ZIP A: < IN.TXT > USE.TXT", false, "",
       kCopied},
      {"standard output closed, output to a file", ">&-", "/c copy N:\\GAME.ZIP A: > USE.TXT", true,
       "", kCopied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + c.closed);
    const Board board;
    board.dir().Write("IN.TXT", "not read\r\n");
    if (c.replacing) board.dir().Write("floppy/GAME.ZIP", "the copy of last week");
    // The shell closes the standard file and becomes the interpreter.
    const RunResult run =
        testing_support::Run({"/bin/sh",
                              {"-c", std::string("exec \"$0\" \"$1\" ") + c.closed,
                               testing_support::BinPath("COMMAND.COM"), c.line},
                              board.dir().path(),
                              "",
                              board.Drives()});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(run.out, c.out);
    if (!c.use_txt.empty()) { EXPECT_EQ(board.dir().Read("USE.TXT"), c.use_txt); }
    EXPECT_EQ(Entries(board.dir() / "floppy"), std::vector<std::string>{"GAME.ZIP"});
    EXPECT_TRUE(board.dir().Read("floppy/GAME.ZIP") == board.content()) << "not the copy";
  }
}

// As an ordinary user the kernel says which files the user may write: a file the user may
// write is replaced, whoever owns it; one without its owner's write bit is read-only for
// everyone (the DOS attribute); one the user may not write stays as it was.
TEST(CopyAsAUser, WhatTheUserMayWriteIsReplacedAndNothingElse) {
  if (const std::string& why = testing_support::WhyNotUnprivileged(); !why.empty())
    GTEST_SKIP() << why;
  const struct {
    const char* what;
    bool old_there;
    bool users_own;  // else root's
    mode_t mode;
    bool copied;
  } cases[] = {
      {"no old file", false, true, 0, true},
      {"the user's own file", true, true, 0644, true},
      {"the user's own file, group and others may not write", true, true, 0600, true},
      {"the user's own file, read-only", true, true, 0444, false},
      {"another's file that all may write", true, false, 0666, true},
      {"another's file that only its owner may write", true, false, 0644, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Board board;
    fs::permissions(board.dir().path(), fs::perms(0755));
    ASSERT_EQ(::chown((board.dir() / "floppy").c_str(), kUser, kUser), 0);
    const fs::path old = board.dir() / "floppy/GAME.ZIP";
    if (c.old_there) {
      board.dir().Write("floppy/GAME.ZIP", "the copy of last week");
      if (c.users_own) { ASSERT_EQ(::chown(old.c_str(), kUser, kUser), 0); }
      ASSERT_EQ(::chmod(old.c_str(), c.mode), 0);
    }
    testing_support::RunSpec spec{
        "COMMAND.COM", {"/c copy N:\\GAME.ZIP A:"}, board.dir().path(), "", board.Drives()};
    testing_support::RunAsUnprivileged(spec);
    const RunResult run = testing_support::Run(spec);
    EXPECT_EQ(run.exit_code, c.copied ? 0 : 1) << run.out << run.err;
    EXPECT_EQ(run.out, c.copied ? std::string(kCopied)
                                : std::string("Access denied\r\n        0 file(s) copied\r\n"));
    EXPECT_EQ(Entries(board.dir() / "floppy"), std::vector<std::string>{"GAME.ZIP"});
    EXPECT_TRUE(board.dir().Read("floppy/GAME.ZIP") ==
                (c.copied ? board.content() : "the copy of last week"))
        << (c.copied ? "not the copy" : "not the old file");
  }
}

}  // namespace
