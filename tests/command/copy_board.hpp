// What the COMMAND.COM copy tests share: a board with one file and a floppy with one
// directory, and the small helpers that look at what a copy left.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.hpp"

namespace copy_board {

namespace fs = std::filesystem;
using testing_support::CrLfLines;
using testing_support::RunResult;
using testing_support::TempDir;

inline const std::vector<std::string> kCopied = {"        1 file(s) copied"};
inline constexpr time_t kSourceTime = 981173106;  // 2001-02-03, a time no copy gets by itself

inline std::string Bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  return bytes;
}

inline std::vector<std::string> Entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline time_t ModificationTime(const fs::path& path) {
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
    return testing_support::Run(
        {"COMMAND.COM",
         {line},
         dir_.path(),
         "",
         {{"DOS_DRIVE_A", floppy().string()}, {"DOS_DRIVE_N", (dir_ / "board").string()}}});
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

}  // namespace copy_board
