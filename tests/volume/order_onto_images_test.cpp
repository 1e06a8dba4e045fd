// An order of the sample board filled onto blank floppy images the way the README tells an
// operator to: `floppy new A: disk1.img` before the run, and `floppy new A: disk2.img` while
// the copier asks for a new disk. Afterwards every image reads back clean, holds exactly what
// files.lst lists for it, byte for byte, and listdesc builds the letter from that files.lst.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
using testing_support::CrLfLines;
using testing_support::ReadFile;
using testing_support::TempDir;

// The sample board is only read from here. The test copies it into its own directory before adding
// files to it.
const fs::path kBoard = fs::path(TOOLKIT_EXAMPLES) / "board";

// "NAME  [Dir 2]  is on disk #1" lines: the names listed for each disk, in capitals.
std::map<int, std::vector<std::string>> ListedByDisk(const std::string& list) {
  // Names stay in the order of their lines, so a caller can compare copying order too, not just
  // which names went where.
  std::map<int, std::vector<std::string>> disks;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    // The phrase is 12 characters long, so `at + 12` is the first digit of the disk number. stoi
    // stops at the first character that is no digit, so a carriage return left at the line's end
    // does no harm. Lines without the phrase are passed over.
    const auto at = line.find("is on disk #");
    if (at != std::string::npos)
      disks[std::stoi(line.substr(at + 12))].push_back(line.substr(0, line.find(' ')));
  }
  return disks;
}

TEST(OrderOntoImages, EveryImageReadsBackCleanWithExactlyItsListedFiles) {
  if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  fs::copy(kBoard, dir / "board", fs::copy_options::recursive);
  // Beside the sample files, two that fill a disk together and one larger than a whole disk.
  const std::map<std::string, std::string> large = {{"BIG1.ZIP", Bytes(600000, 1)},
                                                    {"BIG2.ZIP", Bytes(600000, 2)},
                                                    {"BIG3.ZIP", Bytes(600000, 3)},
                                                    {"HUGE.ZIP", Bytes(1500000, 4)}};
  // DOS_DRIVE_N points at board/N below, so these become N:\2\BIG1.ZIP and so on, found by the
  // number 2 that copy.lst gives them.
  for (const auto& [name, bytes] : large) dir.Write("board/N/2/" + name, bytes);
  fs::create_directories(dir / "work");
  fs::copy_file(kBoard / "finddsc.drs", dir / "work/finddsc.drs");
  fs::copy_file(kBoard / "R/ARLO/DIRLIST", dir / "work/DIRLIST");
  fs::create_symlink(testing_support::BinPath("COMMAND.COM"), dir / "work/COMMAND.COM");
  // The order pairs a name line with a directory number line. HUGE.ZIP stands before BIG3.ZIP on
  // purpose: the copier has to pass over the file that fits no disk and still go on with the next
  // one. `blocks.zip` is in small letters and is expected in capitals later.
  dir.Write("work/copy.lst",
            CrLfLines({"ARCHIVR.ZIP", "1", "blocks.zip", "2", "SUNSET.GIF", "5", "BIG1.ZIP", "2",
                       "BIG2.ZIP", "2", "HUGE.ZIP", "2", "BIG3.ZIP", "2"}));
  // One environment serves floppy, copyorder and listdesc. Drive A has to mean the same slot for
  // floppy and the copier, or the copier would not meet the images made here.
  const std::map<std::string, std::string> env = {{"DOS_DRIVE_A", (dir / "work/slotA").string()},
                                                  {"DOS_DRIVE_N", (dir / "board/N").string()},
                                                  {"DOS_DRIVE_P", (dir / "board/P").string()},
                                                  {"TOOLKIT_PAUSE_SCALE", "0"}};
  const auto floppy_new = [&](const std::string& image) {
    testing_support::RunSpec spec;
    spec.program = "floppy";
    spec.args = {"new", "A:", image};
    // A relative image name lands in the work directory, which is where the checks below look for
    // disk1.img and disk2.img.
    spec.cwd = dir / "work";
    spec.env = env;
    spec.close_stdin = true;
    const testing_support::RunResult made = testing_support::Run(spec);
    EXPECT_EQ(made.exit_code, 0) << made.out << made.err;
  };

  // The first disk has to be in the drive before the copier starts, because its first floppy
  // question is answered with A: straight away.
  floppy_new("disk1.img");
  testing_support::TerminalOptions options;
  options.program = "copyorder";
  options.cwd = (dir / "work").string();
  options.env = env;
  {
    testing_support::TerminalSession t(options);
    using fat_testing::Answer;
    using fat_testing::AnswerFloppy;
    // The answers follow the copier's own order of questions. Each one is asserted, since after a
    // missed question the later ones would only wait in vain.
    ASSERT_TRUE(Answer(t, "1] By File  2] By Input?", "1"));
    ASSERT_TRUE(Answer(t, "File name:", "copy.lst"));
    ASSERT_TRUE(AnswerFloppy(t, "Please enter a new disk.", "A:"));
    // BIG1 and BIG2 take 1,200,000 bytes of a 1.44 MB floppy, so BIG3's 600,000 bring up this
    // question. The image is changed while the question stands and before A: is typed, so the
    // copier cannot go on with the full disk.
    ASSERT_TRUE(
        AnswerFloppy(t, "Out of space, enter new disk.", "A:", [&] { floppy_new("disk2.img"); }));
    // The run ends with 0 although HUGE.ZIP was left out. That refusal is told in KOPALO.TXT, not
    // by the exit code.
    ASSERT_EQ(t.WaitExit(60), 0) << t.ScreenText();
  }

  const std::string list = dir.Read("work/files.lst");
  const std::map<int, std::vector<std::string>> listed = ListedByDisk(list);
  // The names are expected in copying order, not sorted, and HUGE.ZIP is on neither disk.
  EXPECT_EQ(listed, (std::map<int, std::vector<std::string>>{
                        {1, {"ARCHIVR.ZIP", "BLOCKS.ZIP", "SUNSET.GIF", "BIG1.ZIP", "BIG2.ZIP"}},
                        {2, {"BIG3.ZIP"}}}))
      << list;
  EXPECT_EQ(dir.Read("work/KOPALO.TXT"), CrLfLines({"N:\\2\\HUGE.ZIP too big for a floppy!"}));
  const std::map<std::string, fs::path> sources = {
      {"ARCHIVR.ZIP", "board/N/1/ARCHIVR.ZIP"}, {"BLOCKS.ZIP", "board/N/2/BLOCKS.ZIP"},
      {"SUNSET.GIF", "board/P/5/SUNSET.GIF"},   {"BIG1.ZIP", "board/N/2/BIG1.ZIP"},
      {"BIG2.ZIP", "board/N/2/BIG2.ZIP"},       {"BIG3.ZIP", "board/N/2/BIG3.ZIP"}};
  // The disk number in files.lst picks the image: disk #2 is disk2.img.
  for (const auto& [disk, names] : listed) {
    const fs::path image = dir / "work" / ("disk" + std::to_string(disk) + ".img");
    SCOPED_TRACE(image.string());
    std::string report;
    EXPECT_TRUE(fat_testing::CleanImage(image, &report)) << report;
    // The list is in copying order, with SUNSET.GIF before BIG1.ZIP, while the image's names are
    // compared in sorted order, so a copy is sorted.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(fat_testing::NamesOnImage(image), sorted);
    for (const std::string& name : names)
      EXPECT_EQ(fat_testing::ReadFromImage(image, "::/" + name), ReadFile(dir / sources.at(name)))
          << name;
  }

  // listdesc runs in the copier's directory, so it works from the files.lst just written there.
  testing_support::RunSpec letter;
  letter.program = "listdesc";
  letter.cwd = dir / "work";
  letter.env = env;
  letter.close_stdin = true;
  const testing_support::RunResult built = testing_support::Run(letter);
  EXPECT_EQ(built.exit_code, 0) << built.out << built.err;
  const std::string dsc = dir.Read("work/files.dsc");
  EXPECT_NE(dsc.find("Packs and unpacks archives"), std::string::npos) << dsc;
}

}  // namespace
