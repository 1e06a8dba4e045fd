// Conversions, UpStr, FileExists (in-process, as root) and the errno mapping of the error stop.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "base/upper_case.hpp"
#include "names/file_exists.hpp"
#include "names/names.hpp"
#include "program_runner.hpp"
#include "run/dos_system.hpp"
#include "run/run_error.hpp"
#include "scoped_environment.hpp"

namespace {

using testing_support::TempDir;

// Blanks may lead but not follow, one sign may stand directly before the digits, and a tab is no
// blank. The limit is that of a signed 32-bit number: 2147483647 converts, 2147483648 fails even
// where long could hold it. A failure gives the value 0, so only ok() tells it from a real zero.
TEST(Val, BlanksSignDigitsAndNothingElse) {
  const struct {
    const char* text;
    long value;
    bool ok;
  } cases[] = {
      {"12", 12, true},         {"  7", 7, true},
      {"-5", -5, true},         {"+5", 5, true},
      {"007", 7, true},         {"2147483647", 2147483647, true},
      {"", 0, false},           {"   ", 0, false},
      {"5 ", 0, false},         {"1x", 0, false},
      {"-", 0, false},          {"+-5", 0, false},
      {" - 5", 0, false},       {"\t5", 0, false},
      {"2147483648", 0, false}, {"99999999999999999999", 0, false},
  };
  for (const auto& c : cases) {
    const run::Conversion got = run::Val(c.text);
    EXPECT_EQ(got.value, c.value) << '"' << c.text << '"';
    EXPECT_EQ(got.ok(), c.ok) << '"' << c.text << '"';
    if (!c.ok) {
      EXPECT_GE(got.error_position, 1u) << c.text;
      // Positions count from 1, and one past the end is allowed because text can fail by stopping
      // too early: the empty string has only position 1 to report.
      EXPECT_LE(got.error_position, std::string(c.text).size() + 1) << c.text;
    }
  }
  // The first two characters convert, so the position is that of the letter, the third.
  EXPECT_EQ(run::Val("12a").error_position, 3u);
  EXPECT_EQ(run::IntToText(-120), "-120");
  EXPECT_EQ(run::IntToText(0), "0");
}

TEST(UpStr, OnlyTheLettersAToZChange) {
  EXPECT_EQ(base::UpStr("files.lst").view(), "FILES.LST");
  EXPECT_EQ(base::UpStr("").view(), "");
  // The backquote and the opening brace are the neighbours of a and z, the at sign and the opening
  // bracket those of A and Z, so a range one too wide shows here. The last two bytes are above
  // ASCII and must pass unchanged.
  EXPECT_EQ(base::UpStr("aZz09{}`@[\xE9\xFF").view(), "AZZ09{}`@[\xE9\xFF");
  // The explicit length keeps the zero byte inside the string; without it the text would end after
  // the first letter.
  EXPECT_EQ(base::UpStr(std::string("a\0b", 3)).view(), std::string("A\0B", 3));
  // The result holds at most 255 characters; the other 45 are cut off without an error.
  EXPECT_EQ(base::UpStr(std::string(300, 'q')).view(), std::string(255, 'Q'));
}

TEST(FileExists, RegularReadableFilesOnly) {
  TempDir dir;
  testing_support::ScopedEnvironment env;
  env.Set("DOS_DRIVE_E", dir.path());
  // A mapping for U in the caller's environment would otherwise decide the unmapped-drive case.
  env.Unset("DOS_DRIVE_U");
  dir.Write("12/GAME.ZIP", "zip");
  const auto read_only = dir.Write("12/RO.TXT", "ro");
  ::chmod(read_only.c_str(), 0444);
  ::mkdir((dir / "12/SUB").c_str(), 0755);
  const struct {
    const char* name;
    bool exists;
  } cases[] = {
      {"E:\\12\\GAME.ZIP", true},
      {"e:\\12\\game.zip", true},
      {"E:\\12\\RO.TXT", true},  // read-only files count
      {"E:\\12\\MISSING.ZIP", false},
      {"E:\\13\\GAME.ZIP", false},
      {"E:\\12\\SUB", false},  // a directory is no file
      {"E:\\12", false},
      {"E:", false},
      {"U:\\12\\GAME.ZIP", false},  // unmapped drive
      {"", true},                   // the standard input
  };
  names::Names names;
  for (const auto& c : cases) EXPECT_EQ(names::FileExists(names, c.name), c.exists) << c.name;
}

// Some errno values need the flags to settle the code: ENOENT gives 2, or 3 when the parent
// directory is missing, and EIO gives 100 when reading but 101 when writing. The two flags are
// neighbouring bools, so swapping them would still compile.
TEST(ErrorStop, ErrnoMapping) {
  const struct {
    int errno_value;
    bool parent_missing;
    bool writing;
    int code;
  } cases[] = {
      {ENOENT, false, false, 2},  {ENOENT, true, false, 3},   {ENOTDIR, false, false, 3},
      {EACCES, false, false, 5},  {EISDIR, false, true, 5},   {EROFS, false, true, 5},
      {EPERM, false, false, 5},   {ENOSPC, false, true, 101}, {EFBIG, false, true, 101},
      {EDQUOT, false, true, 101}, {EMFILE, false, false, 4},  {EIO, false, false, 100},
      {EIO, false, true, 101},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run::ErrorCodeFromErrno(c.errno_value, c.parent_missing, c.writing), c.code)
        << c.errno_value;
}

// The number a report gives a source file is the same in every build and on every machine:
// reports kept from older runs name the same files. Pinned values (FNV-1a of the base name,
// 32 bits folded to 16, worked out apart from the code).
TEST(ErrorStop, SourceFileNumberIsStableAndIgnoresTheDirectory) {
  const struct {
    const char* name;
    std::uint16_t number;
  } pinned[] = {
      {"pairpick.cpp", 0x0548}, {"dir_list.cpp", 0xE641},  {"text_file.cpp", 0xACEC},
      {"copier.cpp", 0x5F76},   {"run_error.cpp", 0xEE2A},
  };
  for (const auto& p : pinned) {
    EXPECT_EQ(run::SourceFileNumber(p.name), p.number) << p.name;
    // The same number must come out with a directory in front, so the path a source was built
    // under does not matter.
    EXPECT_EQ(run::SourceFileNumber(std::string("/a/b/") + p.name), p.number) << p.name;
  }
  // This is checked while compiling, so SourceFileNumber must stay usable in constant expressions
  // or the test program no longer builds.
  static_assert(run::SourceFileNumber("x.cpp") == run::SourceFileNumber("/y/x.cpp"));
}

}  // namespace
