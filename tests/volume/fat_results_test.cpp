// What COMMAND.COM's copy onto and off FAT images tells when mtools does not do all it was
// asked and exits 0 all the same: a copy or a text file cut short, a write that failed on the
// image, a directory under the name a copy is to get, a damaged image. A copy is told as copied
// only when it is whole; otherwise it is told as failed, nothing stays under its name, and the
// image stays as fsck.fat wants it.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fat_image.hpp"
#include "fault_library.hpp"
#include "program_runner.hpp"
#include "volume/short_name.hpp"

namespace {

namespace fs = std::filesystem;
using fat_testing::Bytes;
using fat_testing::NamesOnImage;
using fat_testing::ReadFromImage;
using testing_support::CrLfLines;
using testing_support::RunResult;
using testing_support::TempDir;

constexpr std::size_t kBigSize = 600000;
// A 1.44 MB image as mkfs.fat makes it: the boot sector, two FATs of 9 sectors, the root's
// 224 entries, then the clusters, the first file's from the first on.
constexpr long kFirstFat = 512;
constexpr long kRoot = 19 * 512;
constexpr long kData = kRoot + 224 * 32;

const std::string kCopied = CrLfLines({"        1 file(s) copied"});

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A small memory file system, full, for a real "No space left on device": root only.
class FullMount {
 public:
  explicit FullMount(const fs::path& where) : where_(where) {
    fs::create_directories(where);
    if (::geteuid() != 0) {
      why_not_ = "not root: no small file system can be mounted to fill";
      return;
    }
    if (::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=64k") != 0) {
      why_not_ = std::string("mount of a 64 KiB tmpfs failed: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
    std::ofstream fill(where / "fill", std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), block.size()) && fill.flush()) {}
  }
  ~FullMount() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  FullMount(const FullMount&) = delete;
  FullMount& operator=(const FullMount&) = delete;
  const std::string& why_not() const { return why_not_; }

 private:
  fs::path where_;
  bool mounted_ = false;
  std::string why_not_;
};

class FatResults : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
    fat_testing::MakeImage(board_);
    fat_testing::MakeDirectoryOnImage(board_, "::/1");
    fat_testing::PutOnImage(board_, "::/1/BIG.ZIP", big_);
    dir_.Write("board/1/BIG.ZIP", big_);
    fat_testing::MakeImage(floppy_);
    env_["DOS_DRIVE_N"] = board_.string();
    env_["DOS_DRIVE_B"] = (dir_ / "board").string();
    env_["DOS_DRIVE_A"] = floppy_.string();
  }

  // The first write of `program` that covers byte `at` of the file it writes fails.
  // By the fault library, in the interpreter's build that can have it.
  void FailWrite(const std::string& program, long at, int error) {
    NoFault();
    env_.merge(testing_support::FailWriteAt(dir_ / "faults", program, at, error));
    interpreter_ = "COMMAND.COM.interposable";
  }
  void NoFault() {
    for (const char* name :
         {"LD_PRELOAD", "FAULT_DIR", "FAULT_MODE", "FAULT_PROGRAM", "FAULT_OFFSET", "FAULT_ERRNO"})
      env_.erase(name);
    interpreter_ = "COMMAND.COM";
  }

  RunResult Run(const std::string& program, std::vector<std::string> args) {
    testing_support::RunSpec spec;
    spec.program = program;
    spec.args = std::move(args);
    spec.cwd = dir_.path();
    spec.close_stdin = true;
    spec.env = env_;
    return testing_support::Run(spec);
  }
  RunResult Copy(const std::string& source, const std::string& dest) {
    return Run(interpreter_, {"/c copy " + source + " " + dest});
  }

  void ExpectClean(const fs::path& image) {
    std::string report;
    EXPECT_TRUE(fat_testing::CleanImage(image, &report)) << report;
  }

  TempDir dir_;
  fs::path board_ = dir_ / "board.img";
  fs::path floppy_ = dir_ / "a.img";
  std::string big_ = Bytes(kBigSize, 3);
  std::map<std::string, std::string> env_;
  std::string interpreter_ = "COMMAND.COM";
};

// Off the board's image into the staging directory: mcopy's write there fails (a full file
// system) and it exits 0; the copy is not copied on.
TEST_F(FatResults, ACopyOffCutShortIsNoCopy) {
  const struct {
    const char* name;
    long at;
    int error;
  } cases[] = {
      {"its last bytes find no room", static_cast<long>(kBigSize) - 1, ENOSPC},
      {"its first write fails", 0, EIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FailWrite("mcopy", c.at, c.error);
    const RunResult result = Copy("N:\\1\\BIG.ZIP", "A:");
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_TRUE(Contains(result.out, "The copy off the disk was cut short in ")) << result.out;
    EXPECT_TRUE(Contains(result.out, " of 600000 bytes")) << result.out;
    EXPECT_TRUE(Contains(result.out, "Read fault\r\n        0 file(s) copied\r\n")) << result.out;
    EXPECT_TRUE(NamesOnImage(floppy_).empty());
    ExpectClean(floppy_);
  }
}

TEST_F(FatResults, ACopyOffIntoAFullTemporaryDirectoryIsNoCopy) {
  const FullMount full(dir_ / "tmp");
  if (!full.why_not().empty()) GTEST_SKIP() << full.why_not();
  env_["TMPDIR"] = (dir_ / "tmp").string();
  const RunResult result = Copy("N:\\1\\BIG.ZIP", "A:");
  EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
  EXPECT_TRUE(Contains(result.out, "No space left on device")) << result.out;
  EXPECT_TRUE(Contains(result.out, "Read fault")) << result.out;
  EXPECT_TRUE(NamesOnImage(floppy_).empty());
  ExpectClean(floppy_);
  ExpectClean(board_);
}

// An order file read off an image and cut short on its way: the stop 100 that names it, not a
// shorter order whose last names are never looked for.
TEST_F(FatResults, AnOrderFileCutShortStopsTheRun) {
  std::vector<std::string> lines;
  for (int i = 0; i < 100; ++i) lines.push_back("FILE" + std::to_string(i) + ".ZIP");
  const std::string order = CrLfLines(lines);
  fat_testing::PutOnImage(floppy_, "::/ORDER.TXT", order);
  FailWrite("mcopy", static_cast<long>(order.size()) - 2, ENOSPC);
  const RunResult result = Run("checkorder", {"A:\\ORDER.TXT", "found.txt"});
  EXPECT_EQ(result.exit_code, 100) << result.out << result.err;
  EXPECT_TRUE(Contains(result.out, "Runtime error 100 at ")) << result.out;
  EXPECT_TRUE(Contains(result.err, "A:\\ORDER.TXT")) << result.err;
  EXPECT_TRUE(Contains(result.err, "cut short")) << result.err;
  EXPECT_FALSE(dir_.Exists("found.txt"));
}

// Onto the image, at once into its root or through a temporary name in a directory: a write
// that fails there (mcopy says "Short write" and exits 0) leaves nothing under the name.
TEST_F(FatResults, AWriteThatFailsOnTheImageIsNoCopy) {
  fs::remove(floppy_);
  fat_testing::MakeImage(floppy_);
  fat_testing::MakeDirectoryOnImage(floppy_, "::/SUB");
  const fs::path blank = dir_ / "blank.img";
  fs::copy_file(floppy_, blank);
  const long sub_cluster = kData + 512;  // SUB's own cluster comes first
  const struct {
    const char* name;
    const char* dest;
    const char* directory;
    long at;
  } cases[] = {
      {"root: the last bytes", "A:", "::/", sub_cluster + static_cast<long>(kBigSize) - 1},
      {"root: the FAT", "A:", "::/", kFirstFat + 100},
      {"directory: the last bytes", "A:\\SUB", "::/SUB",
       sub_cluster + static_cast<long>(kBigSize) - 1},
      {"directory: the FAT", "A:\\SUB", "::/SUB", kFirstFat + 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int error : {EIO, ENOSPC}) {
      fs::copy_file(blank, floppy_, fs::copy_options::overwrite_existing);
      FailWrite("mcopy", c.at, error);
      const RunResult result = Copy("B:\\1\\BIG.ZIP", c.dest);
      EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
      const std::string said =
          error == EIO ? "mcopy could not write the whole file: plain_io: Input/output error; "
                         "nothing was copied.\r\nFile creation error\r\n"
                       : "Insufficient disk space\r\n";
      EXPECT_EQ(result.out, said + "        0 file(s) copied\r\n");
      const std::vector<std::string> names = NamesOnImage(floppy_, c.directory);
      EXPECT_EQ(names, std::string(c.directory) == "::/" ? std::vector<std::string>{"SUB"}
                                                         : std::vector<std::string>{});
      ExpectClean(floppy_);
    }
  }
  // Without the fault the same copies arrive whole.
  fs::copy_file(blank, floppy_, fs::copy_options::overwrite_existing);
  NoFault();
  for (const char* dest : {"A:", "A:\\SUB"}) {
    SCOPED_TRACE(dest);
    EXPECT_EQ(Copy("B:\\1\\BIG.ZIP", dest).out, kCopied);
  }
  EXPECT_EQ(ReadFromImage(floppy_, "::/BIG.ZIP"), big_);
  EXPECT_TRUE(ReadFromImage(floppy_, "::/SUB/BIG.ZIP") == big_);
  ExpectClean(floppy_);
}

// Over an older file, through a temporary name and mren: mren's own write of the image fails
// (it warns and exits 0). The rename did not happen, or only in part: never "copied" with the
// older file still under the name. The older file is left whole under its name, the temporary
// goes, and the image is as fsck.fat wants it. In a directory whose cluster lies far from the
// FAT, mren writes the directory first: the name then holds the new copy while the older
// file's clusters stay taken, and the disk is put back as it was before the copy.
TEST_F(FatResults, ARenameThatFailsOnTheImageLeavesTheOlderFile) {
  const std::string older = "an older copy\r\n";
  const struct {
    const char* name;
    const char* dest;
    const char* directory;
    bool far_directory;  // a file before the directory, so its cluster is written apart
    const char* disk;    // what the disk shows after mren
  } cases[] = {
      {"root", "A:", "::/", false,
       "The copy on drive A: is not whole: /BIG.ZIP is 15 bytes, the file copied 600000."},
      {"directory", "A:\\SUB", "::/SUB/", false,
       "The copy on drive A: is not whole: /SUB/BIG.ZIP is 15 bytes, the file copied 600000."},
      {"directory far from the FAT", "A:\\SUB", "::/SUB/", true,
       "The disk in drive A: is damaged: 1 cluster is taken, but no file or directory holds "
       "them (lost clusters); fsck.fat can tell more."},
  };
  for (const auto& c : cases) {
    for (const int error : {EIO, ENOSPC}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::strerror(error));
      fs::remove(floppy_);
      fat_testing::MakeImage(floppy_);
      if (c.far_directory) fat_testing::PutOnImage(floppy_, "::/FIRST.BIN", Bytes(30000, 5));
      fat_testing::MakeDirectoryOnImage(floppy_, "::/SUB");
      fat_testing::PutOnImage(floppy_, std::string(c.directory) + "BIG.ZIP", older);
      const std::vector<std::string> names = NamesOnImage(floppy_, c.directory);
      FailWrite("mren", kFirstFat + 100, error);
      const RunResult result = Copy("B:\\1\\BIG.ZIP", c.dest);
      EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
      const std::string target = std::string(c.directory) == "::/" ? "BIG.ZIP" : "SUB/BIG.ZIP";
      const std::vector<std::string> said =
          error == EIO ? std::vector<std::string>{"mren could not rename the copy: plain_io: "
                                                  "Input/output error",
                                                  target + " is the older file, as it was.",
                                                  "File creation error"}
                       : std::vector<std::string>{target + " is the older file, as it was.",
                                                  "Insufficient disk space"};
      std::vector<std::string> lines = {c.disk};
      lines.insert(lines.end(), said.begin(), said.end());
      lines.push_back("        0 file(s) copied");
      EXPECT_EQ(result.out, CrLfLines(lines));
      EXPECT_EQ(NamesOnImage(floppy_, c.directory), names);
      const std::string left = ReadFromImage(floppy_, std::string(c.directory) + "BIG.ZIP");
      EXPECT_TRUE(left == older) << "BIG.ZIP holds " << left.size() << " bytes, not the older file";
      ExpectClean(floppy_);
    }
  }
  // Without the fault the same copy replaces the older file.
  NoFault();
  EXPECT_EQ(Copy("B:\\1\\BIG.ZIP", "A:\\SUB").out, kCopied);
  EXPECT_TRUE(ReadFromImage(floppy_, "::/SUB/BIG.ZIP") == big_);
  ExpectClean(floppy_);
}

// A directory in the root under the name the copy is to get: refused as on a directory drive,
// on FAT12 and on FAT16, and nothing is written.
TEST_F(FatResults, ADirectoryUnderTheNameIsAccessDenied) {
  const fs::path fat16 = dir_ / "fat16.img";
  fat_testing::MakeImage(fat16, 20 * 1024, {"-F", "16"});
  for (const fs::path& image : {floppy_, fat16}) {
    SCOPED_TRACE(image.filename().string());
    env_["DOS_DRIVE_A"] = image.string();
    fat_testing::MakeDirectoryOnImage(image, "::/BIG.ZIP");
    const std::string before = testing_support::ReadFile(image);
    for (const char* source : {"B:\\1\\BIG.ZIP", "B:\\1\\big.zip"}) {
      const RunResult result = Copy(source, "A:");
      EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
      EXPECT_EQ(result.out, CrLfLines({"Access denied", "        0 file(s) copied"}));
    }
    EXPECT_EQ(testing_support::ReadFile(image), before);
    EXPECT_TRUE(NamesOnImage(image, "::/BIG.ZIP").empty());
    ExpectClean(image);
  }
}

// A damaged image is no drive: a write would follow its broken FAT and lose what the disk
// holds. Refused whole before mtools reads or writes a byte of it.
TEST_F(FatResults, ADamagedImageIsNoDrive) {
  fat_testing::PutOnImage(floppy_, "::/OLD.ZIP", "kept");
  const std::string good = testing_support::ReadFile(floppy_);
  auto with = [&](long at, const std::string& bytes) {
    std::string image = good;
    image.replace(static_cast<std::size_t>(at), bytes.size(), bytes);
    return image;
  };
  const std::string zeroed_fat(9 * 512, '\0');
  const struct {
    const char* name;
    std::string image;
    const char* why;
  } cases[] = {
      {"the first FAT zeroed", with(kFirstFat, zeroed_fat),
       "its first FAT does not begin with the media byte of its boot sector"},
      {"both FATs zeroed",
       with(kFirstFat + 9 * 512, zeroed_fat).replace(kFirstFat, 9 * 512, zeroed_fat),
       "its first FAT does not begin with the media byte of its boot sector"},
      {"one byte of the second FAT", with(kFirstFat + 9 * 512 + 5, "\x77"),
       "copy 2 of its FAT differs from the first"},
      {"a FAT of one sector for 2847 clusters", with(22, std::string("\x01\x00", 2)),
       "its FAT is too small for the clusters its parameter block counts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("a.img", c.image);
    for (const auto& [source, dest] :
         {std::pair{"B:\\1\\BIG.ZIP", "A:"}, std::pair{"A:\\OLD.ZIP", "old.zip"}}) {
      const RunResult result = Copy(source, dest);
      EXPECT_EQ(result.exit_code, 1);
      EXPECT_EQ(result.out, CrLfLines({"Invalid drive specification"}));
      EXPECT_TRUE(Contains(result.err, "COMMAND.COM: drive A: (DOS_DRIVE_A) is no drive: "))
          << result.err;
      EXPECT_TRUE(Contains(result.err, c.why)) << result.err;
    }
    EXPECT_EQ(testing_support::ReadFile(floppy_), c.image);
    EXPECT_FALSE(dir_.Exists("old.zip"));
  }
  // The image as it was is a drive.
  dir_.Write("a.img", good);
  EXPECT_EQ(Copy("A:\\OLD.ZIP", "old.zip").out, kCopied);
}

// The live entries of a directory's bytes (32 a piece), "." and ".." left out: the 11 bytes of
// each name, and whether any long-name entry is live there.
std::vector<std::string> LiveNames(const std::string& bytes, bool& long_names) {
  std::vector<std::string> names;
  long_names = false;
  for (std::size_t at = 0; at + 32 <= bytes.size(); at += 32) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    if (first == 0x00) break;
    if (first == 0xE5 || bytes[at] == '.') continue;
    if (bytes[at + 11] == '\x0F') {
      long_names = true;
      continue;
    }
    names.push_back(bytes.substr(at, 11));
  }
  return names;
}

// Every byte a DOS short name may hold, in a name copied onto the image, into its root at once
// and into a directory through a temporary name: the entry on the disk holds exactly the short
// name the copier writes into files.lst, with no long-name entry beside it, or the copy is
// refused, saying why, and nothing is written.
TEST_F(FatResults, EveryByteOfAShortNameLandsAsItIsOrIsRefused) {
  const std::string_view never_in_a_dos_name = "\"*+,./:;<=>?[\\]|";
  fs::remove(floppy_);
  fat_testing::MakeImage(floppy_);
  fat_testing::MakeDirectoryOnImage(floppy_, "::/SUB");  // the first cluster
  const std::string blank = testing_support::ReadFile(floppy_);
  int written = 0;
  for (int byte = 0x21; byte <= 0xFF; ++byte) {
    const char c = static_cast<char>(byte);
    if (byte == 0x7F || never_in_a_dos_name.find(c) != std::string_view::npos) continue;
    const std::string name = std::string("A") + c + "." + c;
    SCOPED_TRACE("byte " + std::to_string(byte));
    dir_.Write("names/" + name, "x");
    const volume::ShortName promised = volume::ToShortName(name);
    for (const char* dest : {"A:", "A:\\SUB"}) {
      SCOPED_TRACE(dest);
      dir_.Write("a.img", blank);
      const RunResult result = Copy("names/" + name, dest);
      const bool root = std::string_view(dest) == "A:";
      const std::string listed =
          testing_support::ReadFile(floppy_).substr(root ? kRoot : kData, root ? 224 * 32 : 512);
      bool long_names = false;
      const std::vector<std::string> names = LiveNames(listed, long_names);
      EXPECT_FALSE(long_names);
      if (!promised.ok()) {
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.out, CrLfLines({promised.problem + "; nothing was copied.",
                                         "File creation error", "        0 file(s) copied"}));
        EXPECT_EQ(testing_support::ReadFile(floppy_), blank);
        continue;
      }
      ++written;
      EXPECT_EQ(result.out, kCopied) << result.err;
      std::string entry =
          promised.name.substr(0, 2) + std::string(6, ' ') + promised.name[3] + "  ";
      EXPECT_EQ(names, (root ? std::vector<std::string>{"SUB        ", entry}
                             : std::vector<std::string>{entry}));
      ExpectClean(floppy_);
    }
  }
  // Letters, digits and the punctuation DOS takes, but for the apostrophe.
  EXPECT_EQ(written, 2 * (26 * 2 + 10 + 15));
  for (const char* refused : {"it's.zip", "caf\x82.txt", "\xe9t\xe9.doc"})
    EXPECT_FALSE(volume::ToShortName(refused).ok()) << refused;
}

}  // namespace
