// The copier filling FAT images, as an operator does it: the board a directory drive, each
// floppy an image made by mkfs.fat (or `floppy new`) in the test's own directory, the real
// interpreter linked in as COMMAND.COM. What lands on an image is checked with mtools and
// fsck.fat, never through our own code.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fat_image.hpp"
#include "program_runner.hpp"
#include "terminal_answers.hpp"
#include "terminal_harness.hpp"

namespace {

namespace fs = std::filesystem;
using fat_testing::Bytes;
using fat_testing::CleanImage;
using fat_testing::NamesOnImage;
using fat_testing::ReadFromImage;
using testing_support::CrLfLines;
using testing_support::RunResult;
using testing_support::TempDir;

using Names = std::vector<std::string>;

constexpr std::size_t kBig = 600000;    // two fit on a 1.44 MB disk, three do not
constexpr std::size_t kHuge = 1500000;  // more than a whole 1.44 MB disk holds

// "BIG1.ZIP             [Dir 2]  is on disk #1" lines of files.lst, by disk number.
std::map<int, Names> ListedByDisk(const std::string& list) {
  std::map<int, Names> disks;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("is on disk #");
    if (at == std::string::npos) continue;
    disks[std::stoi(line.substr(at + 12))].push_back(line.substr(0, line.find(' ')));
  }
  return disks;
}

class CopierOntoFat : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
    std::string header = "Board directories\r\n\r\nDir  Title          Drive\r\n" +
                         std::string(66, '-') + "\r\n\r\n";
    std::string line(70, ' ');
    line.replace(1, 2, "02");
    line.replace(4, 5, "Games");
    line[27] = 'N';
    dir_.Write("DIRLIST", header + line + "\r\n");
    fs::create_directories(dir_ / "board/2");
    fs::create_symlink(testing_support::BinPath("COMMAND.COM"), dir_ / "COMMAND.COM");
    env_["DOS_DRIVE_N"] = (dir_ / "board").string();
    env_["TOOLKIT_PAUSE_SCALE"] = "0";
  }

  void Board(const std::string& name, const std::string& bytes) {
    dir_.Write("board/2/" + name, bytes);
  }

  fs::path Image(const std::string& name) {
    const fs::path image = dir_ / name;
    fat_testing::MakeImage(image);
    return image;
  }

  // The copier run by file over `order` (names, all in directory 2), answering the floppy
  // questions with `drives` in turn; the keyboard ends after the last.
  RunResult Copy(const Names& order, const Names& drives) {
    std::vector<std::string> lines;
    for (const std::string& name : order) {
      lines.push_back(name);
      if (name != "DISK") lines.push_back("2");
    }
    dir_.Write("copy.lst", CrLfLines(lines));
    testing_support::RunSpec spec;
    spec.program = "copyorder";
    spec.cwd = dir_.path();
    spec.env = env_;
    spec.input = "1\r\ncopy.lst\r\n";
    for (const std::string& drive : drives) spec.input += drive + "\r\n";
    return testing_support::Run(spec);
  }

  std::string Read(const std::string& name) const {
    return dir_.Exists(name) ? dir_.Read(name) : std::string();
  }

  void ExpectHolds(const fs::path& image, const std::map<std::string, std::string>& files) {
    Names names;
    for (const auto& [name, bytes] : files) {
      names.push_back(name);
      EXPECT_EQ(ReadFromImage(image, "::/" + name), bytes) << name << " on " << image;
    }
    EXPECT_EQ(NamesOnImage(image), names) << image;
    std::string report;
    EXPECT_TRUE(CleanImage(image, &report)) << report;
  }

  TempDir dir_;
  std::map<std::string, std::string> env_;
};

TEST_F(CopierOntoFat, FillsOneImageThenTheNextWithNothingPartialLeft) {
  for (int i = 1; i <= 3; ++i) Board("BIG" + std::to_string(i) + ".ZIP", Bytes(kBig, i));
  Board("SMALL.ZIP", Bytes(700, 9));
  env_["DOS_DRIVE_A"] = Image("a.img").string();
  env_["DOS_DRIVE_B"] = Image("b.img").string();
  const RunResult run = Copy({"BIG1.ZIP", "BIG2.ZIP", "BIG3.ZIP", "SMALL.ZIP"}, {"A:", "B:"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // BIG3 did not fit on A: it is on B whole, and A holds no part of it.
  ExpectHolds(dir_ / "a.img", {{"BIG1.ZIP", Bytes(kBig, 1)}, {"BIG2.ZIP", Bytes(kBig, 2)}});
  ExpectHolds(dir_ / "b.img", {{"BIG3.ZIP", Bytes(kBig, 3)}, {"SMALL.ZIP", Bytes(700, 9)}});
  EXPECT_EQ(ListedByDisk(Read("files.lst")),
            (std::map<int, Names>{{1, {"BIG1.ZIP", "BIG2.ZIP"}}, {2, {"BIG3.ZIP", "SMALL.ZIP"}}}));
  EXPECT_NE(run.err.find("Out of space, enter new disk."), std::string::npos);
}

TEST_F(CopierOntoFat, NamesInAnotherCaseArriveInCapitalsAndReplaceAnOldCopy) {
  Board("Game.Zip", "new game");
  Board("readme.txt", "read me");
  const fs::path image = Image("a.img");
  fat_testing::PutOnImage(image, "::/GAME.ZIP", "an old order's game");
  env_["DOS_DRIVE_A"] = image.string();
  const RunResult run = Copy({"game.zip", "README.TXT"}, {"a:"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ExpectHolds(image, {{"GAME.ZIP", "new game"}, {"README.TXT", "read me"}});
  EXPECT_EQ(ListedByDisk(Read("files.lst")),
            (std::map<int, Names>{{1, {"GAME.ZIP", "README.TXT"}}}));
}

TEST_F(CopierOntoFat, ANameThatIsNoShortNameIsLoggedAndTheOrderGoesOn) {
  Board("OK.ZIP", "ok");
  Board("longname123.zip", "long");
  const fs::path image = Image("a.img");
  env_["DOS_DRIVE_A"] = image.string();
  const RunResult run = Copy({"OK.ZIP", "longname123.zip"}, {"A:"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Never cut to another name: nothing of it is on the disk.
  ExpectHolds(image, {{"OK.ZIP", "ok"}});
  EXPECT_EQ(ListedByDisk(Read("files.lst")), (std::map<int, Names>{{1, {"OK.ZIP"}}}));
  EXPECT_NE(Read("KOPALO.TXT").find("N:\\2\\longname123.zip not copied: its name does not fit"),
            std::string::npos)
      << Read("KOPALO.TXT");
  EXPECT_NE(Read("USE.TXT").find("8.3"), std::string::npos) << Read("USE.TXT");
}

TEST_F(CopierOntoFat, AFileLargerThanAWholeDiskIsLoggedOnceAndTheOrderGoesOn) {
  Board("BIG1.ZIP", Bytes(kBig, 1));
  Board("HUGE.ZIP", Bytes(kHuge, 2));
  Board("SMALL.ZIP", Bytes(700, 3));
  env_["DOS_DRIVE_A"] = Image("a.img").string();
  env_["DOS_DRIVE_B"] = Image("b.img").string();
  // On A (BIG1 on it) HUGE is only out of space; on the fresh B it can never fit.
  const RunResult run = Copy({"BIG1.ZIP", "HUGE.ZIP", "SMALL.ZIP"}, {"A:", "B:"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ExpectHolds(dir_ / "a.img", {{"BIG1.ZIP", Bytes(kBig, 1)}});
  ExpectHolds(dir_ / "b.img", {{"SMALL.ZIP", Bytes(700, 3)}});
  EXPECT_EQ(Read("KOPALO.TXT"), CrLfLines({"N:\\2\\HUGE.ZIP too big for a floppy!"}));
  EXPECT_NE(run.err.find("N:\\2\\HUGE.ZIP too big for a floppy!"), std::string::npos);
  EXPECT_EQ(ListedByDisk(Read("files.lst")),
            (std::map<int, Names>{{1, {"BIG1.ZIP"}}, {2, {"SMALL.ZIP"}}}));
}

// A drive that takes nothing: the copy does not arrive, nothing is written to it, and the
// copier asks for a new disk as for a full one.
TEST_F(CopierOntoFat, ADriveThatTakesNothingIsAskedPast) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& a);
  };
  const Case cases[] = {
      {"a write-protected image",
       [](const fs::path& a) {
         fat_testing::MakeImage(a);
         fs::permissions(a, fs::perms::owner_read | fs::perms::group_read);
       }},
      {"a file that holds no FAT file system",
       [](const fs::path& a) { testing_support::WriteFile(a, std::string(4096, 'x')); }},
      {"a slot with no disk", [](const fs::path& a) { fs::create_symlink("gone.img", a); }},
  };
  Board("GAME.ZIP", "game");
  env_["DOS_DRIVE_B"] = Image("b.img").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path a = dir_ / "a.img";
    fs::remove(a);
    fs::remove(dir_ / "files.lst");
    c.make(a);
    const std::string before = fs::is_symlink(a) ? "" : testing_support::ReadFile(a);
    env_["DOS_DRIVE_A"] = a.string();
    const RunResult run = Copy({"GAME.ZIP"}, {"A:", "B:"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(ListedByDisk(Read("files.lst")), (std::map<int, Names>{{2, {"GAME.ZIP"}}}));
    EXPECT_EQ(ReadFromImage(dir_ / "b.img", "::/GAME.ZIP"), "game");
    if (!fs::is_symlink(a)) { EXPECT_EQ(testing_support::ReadFile(a), before); }
    fat_testing::RunTool("mdel", {"-i", (dir_ / "b.img").string(), "::/GAME.ZIP"});
  }
}

// The drive's slot is pointed at another image while the copier waits at a question: the next
// copy goes there, and its arrival is checked there, not in what the first image showed.
TEST_F(CopierOntoFat, AnImageChangedBetweenTwoCopiesIsTheOneCheckedNext) {
  Board("ONE.ZIP", "one");
  Board("TWO.ZIP", "two");
  const fs::path first = Image("first.img"), second = Image("second.img");
  fs::create_symlink(first, dir_ / "slotA");
  env_["DOS_DRIVE_A"] = (dir_ / "slotA").string();
  dir_.Write("copy.lst", CrLfLines({"ONE.ZIP", "2", "DISK", "TWO.ZIP", "2"}));

  testing_support::TerminalOptions options;
  options.program = "copyorder";
  options.cwd = dir_.path().string();
  options.env = env_;
  testing_support::TerminalSession t(options);
  using fat_testing::Answer;
  using fat_testing::AnswerFloppy;
  ASSERT_TRUE(Answer(t, "1] By File  2] By Input?", "1"));
  ASSERT_TRUE(Answer(t, "File name:", "copy.lst"));
  ASSERT_TRUE(AnswerFloppy(t, "Please enter a new disk.", "A:"));
  ASSERT_TRUE(AnswerFloppy(t, "Please enter a new disk.", "A:", [&] {  // the DISK line
    fs::create_symlink(second, dir_ / "slotA.new");
    fs::rename(dir_ / "slotA.new", dir_ / "slotA");
  }));
  EXPECT_EQ(t.WaitExit(30), 0) << t.ScreenText();

  EXPECT_EQ(ListedByDisk(Read("files.lst")),
            (std::map<int, Names>{{1, {"ONE.ZIP"}}, {2, {"TWO.ZIP"}}}));
  ExpectHolds(first, {{"ONE.ZIP", "one"}});
  ExpectHolds(second, {{"TWO.ZIP", "two"}});
}

// The disk is changed in the drive after a copy, with no question between: the next file,
// larger than the whole of the new disk, is judged by that disk, not by the larger one the
// question was answered with (which would have taken it).
TEST_F(CopierOntoFat, TooBigIsJudgedByTheDiskPutInAfterTheQuestion) {
  Board("SMALL.ZIP", Bytes(700, 1));
  Board("HUGE.ZIP", Bytes(kHuge, 2));
  Board("TINY.ZIP", Bytes(50, 3));
  const fs::path large = dir_ / "large.img", small = Image("small.img");
  fat_testing::MakeImage(large, 2880);
  fs::create_symlink(large, dir_ / "slotA");
  env_["DOS_DRIVE_A"] = (dir_ / "slotA").string();
  // The interpreter that makes the first copy changes the disk once it has made it.
  fs::remove(dir_ / "COMMAND.COM");
  dir_.Write("COMMAND.COM", "#!/bin/sh\n'" + testing_support::BinPath("COMMAND.COM") +
                                "' \"$@\"; code=$?\n"
                                "[ -e swapped ] || { touch swapped; ln -s '" +
                                small.string() +
                                "' slotA.new && mv -T slotA.new slotA; }\n"
                                "exit $code\n");
  fs::permissions(dir_ / "COMMAND.COM", fs::perms::owner_all);
  const RunResult run = Copy({"SMALL.ZIP", "HUGE.ZIP", "TINY.ZIP"}, {"A:"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Read("KOPALO.TXT"), CrLfLines({"N:\\2\\HUGE.ZIP too big for a floppy!"}));
  EXPECT_EQ(ListedByDisk(Read("files.lst")),
            (std::map<int, Names>{{1, {"SMALL.ZIP"}}, {2, {"TINY.ZIP"}}}));
  ExpectHolds(large, {{"SMALL.ZIP", Bytes(700, 1)}});
  ExpectHolds(small, {{"TINY.ZIP", Bytes(50, 3)}});
}

// A disk whose boot record the copier takes but mtools refuses (no sectors to a track): a
// directory on it cannot be looked for, and USE.TXT says why in mtools' own words; the root,
// which every disk has, is not looked for, and the interpreter tells its own failure there.
TEST_F(CopierOntoFat, ADiskThatCannotBeListedIsToldInTheAnswerFile) {
  Board("GAME.ZIP", "game");
  const struct {
    const char* destination;
    std::string start, end;  // of USE.TXT
  } cases[] = {
      {"A:\\SUB",
       "\"" + (dir_ / "a.img").string() + "\" cannot be listed: ", ": nothing was copied.\r\n"},
      {"A:", "", "0 file(s) copied\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    fs::remove(dir_ / "a.img");
    fs::remove(dir_ / "files.lst");
    const fs::path image = Image("a.img");
    fat_testing::MakeDirectoryOnImage(image, "::/SUB");
    {
      std::fstream disk(image, std::ios::in | std::ios::out | std::ios::binary);
      disk.seekp(24);  // sectors per track, two bytes
      disk.write("\0\0", 2);
    }
    const std::string before = testing_support::ReadFile(image);
    env_["DOS_DRIVE_A"] = image.string();
    const RunResult run = Copy({"GAME.ZIP"}, {c.destination});  // no answer to the next question
    const std::string use = Read("USE.TXT");
    EXPECT_TRUE(use.size() > c.start.size() + c.end.size() &&
                use.compare(0, c.start.size(), c.start) == 0 &&
                use.compare(use.size() - c.end.size(), c.end.size(), c.end) == 0)
        << use;
    EXPECT_EQ(use.find("cannot be listed") != std::string::npos, !c.start.empty()) << use;
    EXPECT_NE(run.err.find("Out of space, enter new disk."), std::string::npos) << run.err;
    EXPECT_EQ(testing_support::ReadFile(image), before);
    EXPECT_TRUE(ListedByDisk(Read("files.lst")).empty()) << Read("files.lst");
  }
}

// An 8.3 name that mtools would write as another name (the apostrophe becomes "_" with a
// numeric tail and a long-name entry): refused as a name that does not fit, so files.lst never
// names a file the disk holds under another name.
TEST_F(CopierOntoFat, ANameTheToolsWouldChangeIsNotCopiedUnderAnother) {
  Board("OK.ZIP", "ok");
  Board("it's.zip", "apostrophe");
  const fs::path image = Image("a.img");
  env_["DOS_DRIVE_A"] = image.string();
  const RunResult run = Copy({"OK.ZIP", "it's.zip"}, {"A:"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  ExpectHolds(image, {{"OK.ZIP", "ok"}});
  EXPECT_EQ(ListedByDisk(Read("files.lst")), (std::map<int, Names>{{1, {"OK.ZIP"}}}));
  EXPECT_NE(Read("KOPALO.TXT").find("N:\\2\\it's.zip not copied"), std::string::npos)
      << Read("KOPALO.TXT");
  EXPECT_NE(Read("USE.TXT").find("cannot write into a name as it is"), std::string::npos)
      << Read("USE.TXT");
}

}  // namespace
