// COMMAND.COM's copy onto and off FAT images, as the copier runs it: "/c copy N:\12\GAME.ZIP
// A:", the board a directory drive, the floppy an image. The messages and exit codes are those
// of a directory floppy; what lands on the image is what a DOS machine reads, and a failed copy
// leaves the image as it was (fsck.fat finds nothing to mend).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fat_image.hpp"
#include "fault_library.hpp"
#include "program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using fat_testing::Bytes;
using fat_testing::NamesOnImage;
using fat_testing::ReadFromImage;
using testing_support::CrLfLines;
using testing_support::RunResult;
using testing_support::TempDir;

using fat_testing::Failed;
using fat_testing::kCopied;

constexpr time_t kSourceTime = 981173106;  // 2001-02-03 04:05:06 UTC: even seconds, as FAT keeps

class FatCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
    Board("game.zip", game_);
    fat_testing::MakeImage(image_);
    env_["DOS_DRIVE_N"] = (dir_ / "board").string();
    env_["DOS_DRIVE_A"] = image_.string();
  }

  void Board(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_.Write("board/12/" + name, bytes);
    const struct timespec times[2] = {{kSourceTime, 0}, {kSourceTime, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  }

  RunResult Copy(const std::string& source, const std::string& dest) {
    testing_support::RunSpec spec;
    spec.program = program_;
    spec.args = {"/c copy " + source + " " + dest};
    spec.cwd = dir_.path();
    spec.close_stdin = true;
    spec.env = env_;
    return testing_support::Run(spec);
  }

  std::string ImageBytes() const { return testing_support::ReadFile(image_); }

  void ExpectClean(const fs::path& image) {
    std::string report;
    EXPECT_TRUE(fat_testing::CleanImage(image, &report)) << report;
  }

  TempDir dir_;
  fs::path image_ = dir_ / "a.img";
  std::string game_ = Bytes(5000);
  std::map<std::string, std::string> env_;
  std::string program_ = "COMMAND.COM";
};

TEST_F(FatCopy, OntoTheImageUnderItsNameInCapitalsWithItsTime) {
  const RunResult result = Copy("N:\\12\\GAME.ZIP", "A:");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, kCopied);
  EXPECT_EQ(NamesOnImage(image_), std::vector<std::string>{"GAME.ZIP"});
  EXPECT_EQ(ReadFromImage(image_, "::/GAME.ZIP"), game_);
  const auto listed = fat_testing::RunTool("mdir", {"-i", image_.string(), "::/GAME.ZIP"});
  EXPECT_NE(listed.out.find("2001-02-03"), std::string::npos) << listed.out;
  ExpectClean(image_);
  // No long-name entry: the directory holds the volume's one entry and nothing more.
  const auto raw = fat_testing::RunTool("mdir", {"-i", image_.string(), "-a", "::/"});
  EXPECT_EQ(raw.out.find("game.zip"), std::string::npos) << raw.out;
}

TEST_F(FatCopy, IntoDirectoriesAndUnderAGivenName) {
  fat_testing::MakeDirectoryOnImage(image_, "::/ORDER");
  const struct {
    const char* dest;
    const char* directory;
    const char* name;
  } cases[] = {
      {"A:\\ORDER", "::/ORDER", "GAME.ZIP"},
      {"a:\\order\\", "::/ORDER", "GAME.ZIP"},
      {"A:\\ORDER\\new.zip", "::/ORDER", "NEW.ZIP"},
      {"A:renamed.", "::/", "RENAMED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dest);
    const RunResult result = Copy("N:\\12\\GAME.ZIP", c.dest);
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ(ReadFromImage(image_, std::string(c.directory) + "/" + c.name), game_);
  }
  EXPECT_EQ(NamesOnImage(image_, "::/ORDER"), (std::vector<std::string>{"GAME.ZIP", "NEW.ZIP"}));
  ExpectClean(image_);

  const RunResult nowhere = Copy("N:\\12\\GAME.ZIP", "A:\\NOPE\\");
  EXPECT_EQ(nowhere.exit_code, 1);
  EXPECT_EQ(nowhere.out, Failed({"Path not found"}));
  const RunResult deeper = Copy("N:\\12\\GAME.ZIP", "A:\\NOPE\\GAME.ZIP");
  EXPECT_EQ(deeper.out, Failed({"Path not found"}));
}

// A file of that name in another case is the one replaced, and only once the new copy is whole.
TEST_F(FatCopy, ReplacesTheFileOfThatNameInAnyCase) {
  fat_testing::PutOnImage(image_, "::/GAME.ZIP", "old content");
  const RunResult result = Copy("n:\\12\\Game.Zip", "a:\\");
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(NamesOnImage(image_), std::vector<std::string>{"GAME.ZIP"});
  EXPECT_EQ(ReadFromImage(image_, "::/GAME.ZIP"), game_);
  ExpectClean(image_);

  // A read-only file on the disk is not replaced, as DOS would not.
  fat_testing::PutOnImage(image_, "::/LOCKED.ZIP", "keep me");
  ASSERT_EQ(
      fat_testing::RunTool("mattrib", {"-i", image_.string(), "+r", "::/LOCKED.ZIP"}).exit_code, 0);
  const RunResult locked = Copy("N:\\12\\GAME.ZIP", "A:\\locked.zip");
  EXPECT_EQ(locked.exit_code, 1);
  EXPECT_EQ(locked.out, Failed({"Access denied"}));
  EXPECT_EQ(ReadFromImage(image_, "::/LOCKED.ZIP"), "keep me");
}

TEST_F(FatCopy, ANameThatIsNoDosNameIsRefusedNotCut) {
  const struct {
    const char* file;
    const char* why;
  } cases[] = {
      {"longername.zip", "more than 8 characters before the dot"},
      {"game.text", "more than 3 characters after the dot"},
      {"two.dots.z", "it holds more than one dot"},
      {"con.txt", "DOS takes that name for a device"},
  };
  const std::string before = ImageBytes();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Board(c.file, "x");
    const RunResult result = Copy(std::string("N:\\12\\") + c.file, "A:");
    EXPECT_EQ(result.exit_code, 1);
    const std::string reason = std::string("\"") + c.file + "\" is not a DOS file name: " + c.why +
                               "; nothing was copied.";
    EXPECT_EQ(result.out, Failed({reason, "File creation error"}));
  }
  EXPECT_EQ(ImageBytes(), before);  // not a byte written
}

TEST_F(FatCopy, LongNamesOnlyWhenTheOperatorAsksForThem) {
  Board("longername.zip", "long");
  env_["DOS_FAT_LONG_NAMES"] = "1";
  const RunResult result = Copy("N:\\12\\longername.zip", "A:");
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(ReadFromImage(image_, "::/longername.zip"), "long");
  const auto listed = fat_testing::RunTool("mdir", {"-i", image_.string(), "::/"});
  EXPECT_NE(listed.out.find("LONGER~1 ZIP"), std::string::npos) << listed.out;
  ExpectClean(image_);
}

// A name that starts like an option is a name: it reaches mtools only through a descriptor
// or after "::/".
TEST_F(FatCopy, NamesThatLookLikeOptionsAreNames) {
  dir_.Write("-D", "dash d");
  dir_.Write("-n", "dash n");
  for (const char* name : {"-D", "-n"}) {
    SCOPED_TRACE(name);
    const RunResult result = Copy(name, "A:");
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  }
  EXPECT_EQ(NamesOnImage(image_), (std::vector<std::string>{"-D", "-N"}));
  EXPECT_EQ(ReadFromImage(image_, "::/-D"), "dash d");
}

TEST_F(FatCopy, AFullDiskLeavesNothingPartial) {
  // 100 kB left free; the file is twice that.
  fat_testing::PutOnImage(image_, "::/FILLER.BIN", Bytes(1457664 - 100 * 1024, 4));
  Board("big.bin", Bytes(200 * 1024, 5));
  fat_testing::PutOnImage(image_, "::/BIG.BIN", "the old one");
  const std::string before = ImageBytes();

  for (const char* dest : {"A:", "A:\\NEW.BIN"}) {
    SCOPED_TRACE(dest);
    const RunResult result = Copy("N:\\12\\BIG.BIN", dest);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, Failed({"Insufficient disk space"}));
  }
  EXPECT_EQ(NamesOnImage(image_), (std::vector<std::string>{"BIG.BIN", "FILLER.BIN"}));
  EXPECT_EQ(ReadFromImage(image_, "::/BIG.BIN"), "the old one");
  EXPECT_EQ(ImageBytes(), before);
  ExpectClean(image_);
}

// The last free clusters would hold the data, but the directory must grow for its entry: mtools
// would write the data and no entry, and lose the clusters. The copy is refused before.
TEST_F(FatCopy, AFullDiskWhereTheDirectoryMustGrowLeavesTheImageClean) {
  fat_testing::MakeDirectoryOnImage(image_, "::/SUB");
  for (int i = 0; i < 14; ++i)  // with "." and "..", one full cluster of entries
    fat_testing::PutOnImage(image_, "::/SUB/F" + std::to_string(i), "x");
  const auto mdir = fat_testing::RunTool("mdir", {"-i", image_.string(), "::/"});
  std::string digits;
  const auto free_at = mdir.out.find(" bytes free");
  for (auto i = mdir.out.rfind('\n', free_at) + 1; i < free_at; ++i)
    if (mdir.out[i] != ' ') digits += mdir.out[i];
  fat_testing::PutOnImage(image_, "::/FILLER.BIN", Bytes(std::stoul(digits) - 4 * 512, 6));
  Board("four.bin", Bytes(4 * 512, 7));

  const RunResult result = Copy("N:\\12\\FOUR.BIN", "A:\\SUB");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, Failed({"Insufficient disk space"}));
  EXPECT_EQ(NamesOnImage(image_, "::/SUB").size(), 14u);
  ExpectClean(image_);
  // Where the data and the entry both fit, the same copy arrives.
  EXPECT_EQ(Copy("N:\\12\\FOUR.BIN", "A:").exit_code, 0);
  ExpectClean(image_);
}

TEST_F(FatCopy, AFullRootDirectoryIsACreationError) {
  for (int i = 0; i < 224; ++i) fat_testing::PutOnImage(image_, "::/F" + std::to_string(i), "");
  const RunResult result = Copy("N:\\12\\GAME.ZIP", "A:");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, Failed({"The root directory of drive A: is full; nothing was copied.",
                                "File creation error"}));
  ExpectClean(image_);
}

TEST_F(FatCopy, AWriteProtectedImageIsNotWritten) {
  ASSERT_EQ(::chmod(image_.c_str(), 0444), 0);
  const std::string before = ImageBytes();
  const RunResult result = Copy("N:\\12\\GAME.ZIP", "A:");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out,
            Failed({"Drive A: the image is write-protected (it has no write permission); "
                    "nothing was copied.",
                    "Access denied"}));
  EXPECT_EQ(ImageBytes(), before);
  // Reading it is fine.
  ASSERT_EQ(::chmod(image_.c_str(), 0644), 0);
  fat_testing::PutOnImage(image_, "::/GAME.ZIP", game_);
  ASSERT_EQ(::chmod(image_.c_str(), 0444), 0);
  EXPECT_EQ(Copy("A:\\GAME.ZIP", "out.zip").exit_code, 0);
  EXPECT_EQ(dir_.Read("out.zip"), game_);
}

// The append-only attribute (which only root may set) lets nothing but appending through:
// the copy is refused before mtools writes, and said to be so, never mtools' own words.
TEST_F(FatCopy, AnAppendOnlyImageIsNotWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "setting the append-only attribute takes root";
  struct Attribute {
    explicit Attribute(const fs::path& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    bool Set(int flags) { return fd >= 0 && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0; }
    ~Attribute() {
      if (fd < 0) return;
      int flags = 0;
      if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_APPEND_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      ::close(fd);
    }
    int fd;
  } attribute(image_);
  int flags = 0;
  if (attribute.fd < 0 || ::ioctl(attribute.fd, FS_IOC_GETFLAGS, &flags) != 0 ||
      !attribute.Set(flags | FS_APPEND_FL))
    GTEST_SKIP() << "the file system of " << image_ << " takes no append-only attribute";
  const std::string before = ImageBytes();
  for (const char* dest : {"A:", "A:\\BIG1.ZIP"}) {
    SCOPED_TRACE(dest);
    const RunResult result = Copy("N:\\12\\GAME.ZIP", dest);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out,
              Failed({"Drive A: the image cannot be written: it has the append-only attribute; "
                      "nothing was copied.",
                      "Access denied"}));
  }
  EXPECT_EQ(ImageBytes(), before);
  // Reading it is fine.
  EXPECT_EQ(Copy("A:\\NOPE.ZIP", "out.zip").out, Failed({"File not found - A:\\NOPE.ZIP"}));
}

TEST_F(FatCopy, ADriveThatIsNoFatVolumeIsNotThere) {
  dir_.Write("notes.txt", "no file system here\n");
  fs::create_symlink(dir_ / "gone.img", dir_ / "slot");
  const struct {
    const char* target;
    const char* reason;
  } cases[] = {
      {"notes.txt", "is no drive: "},
      {"slot", "holds no disk: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    env_["DOS_DRIVE_A"] = (dir_ / c.target).string();
    for (const auto& [source, dest] :
         {std::pair{"N:\\12\\GAME.ZIP", "A:"}, std::pair{"A:\\GAME.ZIP", "out.zip"}}) {
      const RunResult result = Copy(source, dest);
      EXPECT_EQ(result.exit_code, 1);
      EXPECT_EQ(result.out, CrLfLines({"Invalid drive specification"}));
      EXPECT_EQ(result.err.find("COMMAND.COM: drive A: (DOS_DRIVE_A) "), 0u) << result.err;
      EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    }
  }
  EXPECT_EQ(dir_.Read("notes.txt"), "no file system here\n");
  EXPECT_FALSE(dir_.Exists("out.zip"));
}

TEST_F(FatCopy, OffTheImageWithItsTime) {
  ASSERT_EQ(Copy("N:\\12\\GAME.ZIP", "A:").exit_code, 0);
  fs::create_directories(dir_ / "back");
  const RunResult result = Copy("a:\\game.zip", "back");
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, kCopied);
  EXPECT_EQ(dir_.Read("back/GAME.ZIP"), game_);
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "back/GAME.ZIP").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, kSourceTime);

  const RunResult missing = Copy("A:\\NOPE.ZIP", "back");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, Failed({"File not found - A:\\NOPE.ZIP"}));
  const RunResult itself = Copy("A:\\GAME.ZIP", "A:\\");
  EXPECT_EQ(itself.out, Failed({"File cannot be copied onto itself"}));
}

TEST_F(FatCopy, FromOneImageToAnother) {
  ASSERT_EQ(Copy("N:\\12\\GAME.ZIP", "A:").exit_code, 0);
  const fs::path other = dir_ / "b.img";
  fat_testing::MakeImage(other);
  env_["DOS_DRIVE_B"] = other.string();
  const RunResult result = Copy("A:\\GAME.ZIP", "B:");
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(ReadFromImage(other, "::/GAME.ZIP"), game_);
  ExpectClean(other);
}

// The copier waits for a new disk while the operator runs "floppy new" in another terminal:
// the next copy goes onto the new image, and the first image keeps what it had.
TEST_F(FatCopy, AnImageSwappedBetweenTwoCopiesTakesTheSecond) {
  Board("second.zip", "second");
  env_["DOS_DRIVE_A"] = (dir_ / "drives/A").string();
  auto floppy = [&](const std::string& image) {
    testing_support::RunSpec spec;
    spec.program = "floppy";
    spec.args = {"new", "A:", image};
    spec.cwd = dir_.path();
    spec.close_stdin = true;
    spec.env = env_;
    const RunResult made = testing_support::Run(spec);
    EXPECT_EQ(made.exit_code, 0) << made.err;
  };
  floppy("disk1.img");
  EXPECT_EQ(Copy("N:\\12\\GAME.ZIP", "A:").exit_code, 0);
  floppy("disk2.img");
  EXPECT_EQ(Copy("N:\\12\\SECOND.ZIP", "A:").exit_code, 0);
  EXPECT_EQ(NamesOnImage(dir_ / "disk1.img"), std::vector<std::string>{"GAME.ZIP"});
  EXPECT_EQ(NamesOnImage(dir_ / "disk2.img"), std::vector<std::string>{"SECOND.ZIP"});
  EXPECT_EQ(ReadFromImage(dir_ / "disk2.img", "::/SECOND.ZIP"), "second");
  ExpectClean(dir_ / "disk1.img");
  ExpectClean(dir_ / "disk2.img");
}

}  // namespace

namespace {

// An mtools command failing, by a script of the test's own started in its place.
class FailingTool : public FatCopy {
 protected:
  void UseTool(const std::string& tool, const std::string& script) {
    dir_.Write("tools/" + tool, "#!/bin/sh\n" + script);
    fs::permissions(dir_ / "tools" / tool, fs::perms::owner_all);
    program_ = "COMMAND.COM.interposable";
    env_["LD_PRELOAD"] = TOOL_SWAP_LIBRARY;
    env_["TOOL_SWAP"] = tool + "=" + (dir_ / "tools" / tool).string();
  }
};

// mattrib failing, or saying nothing of the file: mren replaces a read-only file as any other,
// so a file not known to be writable is left as it is, read-only or not.
TEST_F(FailingTool, AFileWhoseAttributesCannotBeReadIsNotReplaced) {
  const struct {
    const char* name;
    const char* script;
    const char* why;
  } cases[] = {
      {"it fails", "echo 'mattrib: out of luck' >&2; exit 1\n", "mattrib: out of luck"},
      {"it shows nothing", "exit 0\n", "mattrib did not show them"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(image_);
    fat_testing::MakeImage(image_);
    fat_testing::PutOnImage(image_, "::/GAME.ZIP", "old");
    fat_testing::RunTool("mattrib", {"-i", image_.string(), "+r", "::/GAME.ZIP"});
    UseTool("mattrib", c.script);
    const RunResult result = Copy("N:\\12\\GAME.ZIP", "A:");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.out, Failed({std::string("The attributes of GAME.ZIP cannot be read (") +
                                      c.why + "); nothing was copied.",
                                  "File creation error"}));
    EXPECT_EQ(NamesOnImage(image_), std::vector<std::string>{"GAME.ZIP"});
    EXPECT_TRUE(ReadFromImage(image_, "::/GAME.ZIP") == "old") << "GAME.ZIP was replaced";
    ExpectClean(image_);
  }
}

// In a directory, mcopy's write of the FAT fails (it writes the entry all the same, and exits
// 0), and mdel, which is to take that entry away, fails too: the directory and the tables are
// both put back as they were, and nothing is left under any name.
TEST_F(FailingTool, AFailedCopyWhoseTemporaryCannotBeDeletedLeavesNothing) {
  fat_testing::MakeDirectoryOnImage(image_, "::/ORDER");
  UseTool("mdel", "echo 'mdel: out of luck' >&2; exit 1\n");
  // mcopy's write of the first FAT fails, by the fault library beside the tool swap.
  env_.merge(testing_support::FailWriteAt(dir_ / "faults", "mcopy", 612, EIO));
  env_["LD_PRELOAD"] = std::string(TOOL_SWAP_LIBRARY) + ":" + FAULT_LIBRARY;
  const RunResult result = Copy("N:\\12\\GAME.ZIP", "A:\\ORDER");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, Failed({"mcopy could not write the whole file: plain_io: Input/output "
                                "error; nothing was copied.",
                                "File creation error"}));
  EXPECT_TRUE(NamesOnImage(image_, "::/ORDER").empty());
  ExpectClean(image_);
}

// mren failing: before it did anything, or after it took the old file away. Neither way are
// both copies lost.
class FailingRename : public FailingTool {
 protected:
  void UseRename(const std::string& script) { UseTool("mren", script); }
};

TEST_F(FailingRename, BeforeItsWorkLeavesTheOldFileAndNoTemporary) {
  fat_testing::PutOnImage(image_, "::/GAME.ZIP", "old");
  UseRename("echo 'mren: out of luck' >&2; exit 1\n");
  const RunResult result = Copy("N:\\12\\GAME.ZIP", "A:");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, Failed({"mren: out of luck", "GAME.ZIP is the older file, as it was.",
                                "File creation error"}));
  EXPECT_EQ(NamesOnImage(image_), std::vector<std::string>{"GAME.ZIP"});
  EXPECT_EQ(ReadFromImage(image_, "::/GAME.ZIP"), "old");
  ExpectClean(image_);
}

// mren says nothing and exits 0, having renamed nothing: no copy, and no temporary left.
TEST_F(FailingRename, ThatSaysNothingAndDoesNothingIsNoCopy) {
  fat_testing::PutOnImage(image_, "::/GAME.ZIP", "old");
  UseRename("exit 0\n");
  const RunResult result = Copy("N:\\12\\GAME.ZIP", "A:");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out,
            Failed({"The copy on drive A: is not whole: /GAME.ZIP is 3 bytes, the file copied "
                    "5000.",
                    "mren said it renamed the copy, but did not; nothing was copied.",
                    "GAME.ZIP is the older file, as it was.", "File creation error"}));
  EXPECT_EQ(NamesOnImage(image_), std::vector<std::string>{"GAME.ZIP"});
  EXPECT_EQ(ReadFromImage(image_, "::/GAME.ZIP"), "old");
  ExpectClean(image_);
}

TEST_F(FailingRename, AfterTheOldFileWentKeepsTheNewCopy) {
  fat_testing::PutOnImage(image_, "::/GAME.ZIP", "old");
  UseRename("eval target=\\${$#}\n" + fat_testing::Tool("mdel") +
            " -i /proc/self/fd/3 \"$target\"\necho 'mren: half done' >&2\nexit 1\n");
  const RunResult result = Copy("N:\\12\\GAME.ZIP", "A:");
  EXPECT_EQ(result.exit_code, 1);
  const std::vector<std::string> names = NamesOnImage(image_);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].substr(0, 3), "~CP");
  EXPECT_EQ(ReadFromImage(image_, "::/" + names[0]), game_);
  EXPECT_EQ(result.out, Failed({"mren: half done",
                                "The copy stays on the disk as " + names[0] + "; GAME.ZIP is gone.",
                                "File creation error"}));
  ExpectClean(image_);
}

}  // namespace
