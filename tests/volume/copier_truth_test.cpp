// files.lst tells the truth about the floppies, whatever happens to a run: a line means the
// file is on that disk, whole; a name on a disk that files.lst does not list for it is the old
// file that stood there before the run, whole, or nothing. One table of cases, each run with
// the floppies as host directories and again as FAT images (fsck.fat -n clean after every
// run); the cases that stop or fail the copier at a chosen call go through the preloaded
// fault library of tests/fault.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fat_image.hpp"
#include "program_runner.hpp"
#include "terminal_answers.hpp"
#include "terminal_harness.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::CrLfLines;
using testing_support::RunResult;
using testing_support::RunSpec;
using testing_support::TempDir;

enum class Drive { kDirectory, kImage };

using Files = std::map<std::string, std::string>;        // name on a disk -> bytes
using Listed = std::map<int, std::vector<std::string>>;  // disk number -> names, in order

// "F03.ZIP              [Dir 2]  is on disk #1" lines of files.lst, by disk number.
Listed ListedByDisk(const std::string& list) {
  Listed disks;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("is on disk #");
    if (at == std::string::npos) continue;
    disks[std::stoi(line.substr(at + 12))].push_back(line.substr(0, line.find(' ')));
  }
  return disks;
}

std::string Board(int i) {
  return "board file " + std::to_string(i) + fat_testing::Bytes(300 + 17 * i, i) + "\r\n";
}
std::string BoardName(int i) {
  return "F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".ZIP";
}

// A working directory with the directory list (directory 2 on drive N), the board files
// F01.ZIP ..., the interpreter, and floppies disk1, disk2 of one kind: drive A is the slot
// "slotA" leading to disk1, drive B is disk2.
class Bench {
 public:
  Bench(Drive drive, int files) : drive_(drive) {
    std::string line(70, ' ');
    line.replace(1, 2, "02");
    line.replace(4, 5, "Games");
    line[27] = 'N';
    dir_.Write("DIRLIST", "Board directories\r\n\r\nDir  Title          Drive\r\n" +
                              std::string(66, '-') + "\r\n\r\n" + line + "\r\n");
    for (int i = 1; i <= files; ++i) dir_.Write("board/2/" + BoardName(i), Board(i));
    for (int i = 1; i <= files; ++i) order_ += BoardName(i) + "\r\n2\r\n";
    dir_.Write("copy.lst", order_);
    UseInterpreter(testing_support::BinPath("COMMAND.COM"));
    for (int k = 1; k <= 2; ++k) {
      if (drive_ == Drive::kImage)
        fat_testing::MakeImage(Disk(k));
      else
        fs::create_directories(Disk(k));
    }
    fs::create_symlink(Disk(1), dir_ / "slotA");
  }

  fs::path path() const { return dir_.path(); }
  fs::path Disk(int k) const {
    return dir_ / ("disk" + std::to_string(k) + (drive_ == Drive::kImage ? ".img" : ""));
  }
  Drive drive() const { return drive_; }
  void UseInterpreter(const fs::path& program) const {
    fs::remove(dir_ / "COMMAND.COM");
    fs::create_symlink(program, dir_ / "COMMAND.COM");
  }
  void Write(const std::string& name, const std::string& bytes) const { dir_.Write(name, bytes); }
  std::optional<std::string> Read(const std::string& name) const {
    if (!dir_.Exists(name)) return std::nullopt;
    return dir_.Read(name);
  }

  // An older file an earlier order left on disk1.
  void PlantOld(const std::string& name, const std::string& bytes) {
    old_[name] = bytes;
    if (drive_ == Drive::kImage)
      fat_testing::PutOnImage(Disk(1), "::/" + name, bytes);
    else
      testing_support::WriteFile(Disk(1) / name, bytes);
  }

  std::map<std::string, std::string> Env() const {
    return {{"DOS_DRIVE_N", (dir_ / "board").string()},
            {"DOS_DRIVE_A", (dir_ / "slotA").string()},
            {"DOS_DRIVE_B", Disk(2).string()}};
  }

  // The copier by file over the whole order, without a terminal; the floppy questions are
  // answered A:, then B:, then the keyboard ends.
  RunSpec Plain(const std::map<std::string, std::string>& more = {}) const {
    RunSpec spec;
    spec.program = "copyorder";
    spec.cwd = dir_.path();
    spec.env = Env();
    spec.env["TOOLKIT_PAUSE_SCALE"] = "0";
    for (const auto& [name, value] : more) spec.env[name] = value;
    spec.input = "1\r\ncopy.lst\r\nA:\r\nB:\r\n";
    return spec;
  }

  Files OnDisk(int k) const {
    Files files;
    if (drive_ == Drive::kImage) {
      for (const std::string& name : fat_testing::NamesOnImage(Disk(k)))
        files[name] = fat_testing::ReadFromImage(Disk(k), "::/" + name);
    } else {
      for (const auto& entry : fs::directory_iterator(Disk(k)))
        files[entry.path().filename().string()] = testing_support::ReadFile(entry.path());
    }
    return files;
  }

  // The rule, after any run: what files.lst lists for disk k is on disk k, whole; anything
  // else on a disk is the old file, whole. `what` names the run in a failure.
  void ExpectTrue(const std::string& what) const {
    SCOPED_TRACE(what);
    const Listed listed = ListedByDisk(Read("files.lst").value_or(""));
    for (int k = 1; k <= 2; ++k) {
      const Files files = OnDisk(k);
      std::map<std::string, int> listed_here;
      if (const auto found = listed.find(k); found != listed.end())
        for (const std::string& name : found->second) ++listed_here[name];
      for (const auto& [name, count] : listed_here) {
        EXPECT_EQ(count, 1) << name << " listed twice for disk #" << k;
        const auto on_disk = files.find(name);
        if (on_disk == files.end()) {
          ADD_FAILURE() << name << " is listed on disk #" << k << " but is not there";
          continue;
        }
        EXPECT_EQ(on_disk->second, Board(std::stoi(name.substr(1, 2))))
            << name << " on disk #" << k << " is not the board's file, whole";
      }
      for (const auto& [name, bytes] : files) {
        // Temporaries the interpreter's tools may leave at a stop are the interpreter's.
        if (listed_here.count(name) != 0 || name.rfind("~CP", 0) == 0) continue;
        const auto old = old_.find(name);
        EXPECT_TRUE(k == 1 && old != old_.end() && old->second == bytes)
            << name << " is on disk " << k << " but files.lst does not list it there";
      }
      if (drive_ == Drive::kImage) {
        std::string report;
        EXPECT_TRUE(fat_testing::CleanImage(Disk(k), &report)) << report;
      }
    }
  }

  // Puts the disks back as before a run: files.lst, the log and what is on the disks go.
  void Reset() {
    for (const char* name : {"files.lst", "KOPALO.TXT", "USE.TXT", "count"})
      fs::remove(dir_ / name);
    for (int k = 1; k <= 2; ++k) {
      fs::remove_all(Disk(k));
      if (drive_ == Drive::kImage)
        fat_testing::MakeImage(Disk(k));
      else
        fs::create_directories(Disk(k));
    }
    fs::remove(dir_ / "slotA");
    fs::create_symlink(Disk(1), dir_ / "slotA");
    const Files old = old_;
    old_.clear();
    for (const auto& [name, bytes] : old) PlantOld(name, bytes);
  }

 private:
  TempDir dir_;
  Drive drive_;
  std::string order_;
  Files old_;
};

// The fault library's calls of one program, counted over a clean run.
std::vector<std::string> CountCalls(Bench& bench, const std::string& program) {
  TempDir scratch;
  const RunResult run = testing_support::Run(bench.Plain({{"LD_PRELOAD", FAULT_LIBRARY},
                                                          {"FAULT_DIR", scratch.path().string()},
                                                          {"FAULT_MODE", "count"}}));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> calls;
  std::ifstream in(scratch / ("calls." + program));
  for (std::string line; std::getline(in, line);) calls.push_back(line);
  bench.Reset();
  return calls;
}

// The copier's calls from the end of the first interpreter's run to the start of the second:
// the first copy's check and line, the second entry's screens, the interpreter's look-up and
// start. The copier waits (waitpid) for each interpreter, and for nothing else: a copy on an
// image is checked in-process, with no mtools command of the copier's own.
std::pair<long, long> BetweenTwoCopies(const std::vector<std::string>& calls) {
  std::vector<long> waits;
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i] == "waitpid") waits.push_back(static_cast<long>(i) + 1);
  EXPECT_EQ(waits.size(), 2u) << "the copier's waits are not the ones expected";
  if (waits.size() != 2u) return {0, -1};
  return {waits[0] + 1, waits[1] - 1};
}

// A run with the fault library set to `mode` at call `call` of `program`.
RunResult RunWithFault(Bench& bench, const std::string& program, long call,
                       const std::map<std::string, std::string>& setting) {
  TempDir scratch;
  std::map<std::string, std::string> env = {{"LD_PRELOAD", FAULT_LIBRARY},
                                            {"FAULT_DIR", scratch.path().string()},
                                            {"FAULT_PROGRAM", program},
                                            {"FAULT_CALL", std::to_string(call)}};
  for (const auto& [name, value] : setting) env[name] = value;
  RunResult run = testing_support::Run(bench.Plain(env));
  // Every process the library was loaded into has ended (an mtools command included).
  const int fd = ::open((scratch / "alive").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
    ::close(fd);
  }
  std::ifstream fired(scratch / "fired");
  std::string line;
  std::getline(fired, line);
  run.err = "fault: " + line + "\n" + run.err;
  return run;
}

// Every call of the copier between two copies, stopped or failed there in turn.
void SweepBetweenCopies(Bench& bench, const std::map<std::string, std::string>& setting) {
  const auto [first, last] = BetweenTwoCopies(CountCalls(bench, "copyorder"));
  ASSERT_LE(first, last) << "no two interpreter runs were seen";
  for (long call = first; call <= last; ++call) {
    const RunResult run = RunWithFault(bench, "copyorder", call, setting);
    bench.ExpectTrue("call " + std::to_string(call) + " of " + std::to_string(last) + ":\n" +
                     run.err);
    bench.Reset();
    if (::testing::Test::HasFailure()) return;  // one run's story is enough
  }
}

// COMMAND.COM in the working directory: a script that runs the real one for `copy` and, after
// copy `after` (or as copy `as` starts), points drive A's slot at disk2, as `floppy new A:`
// would from another terminal.
void ChangeDiskDuringCopies(Bench& bench, int after, int as) {
  const std::string script =
      "#!/bin/sh\n"
      "n=$(( $(cat count 2>/dev/null || echo 0) + 1 )); echo $n > count\n"
      "swap() { ln -s '" +
      bench.Disk(2).string() +
      "' slotA.new && mv -T slotA.new slotA; }\n"
      "[ $n -eq " +
      std::to_string(as) +
      " ] && swap\n"
      "'" +
      testing_support::BinPath("COMMAND.COM") +
      "' \"$@\"; code=$?\n"
      "[ $n -eq " +
      std::to_string(after) +
      " ] && swap\n"
      "exit $code\n";
  bench.Write("interpreter.sh", script);
  fs::permissions(bench.path() / "interpreter.sh", fs::perms::owner_all);
  bench.UseInterpreter(bench.path() / "interpreter.sh");
  const RunResult run = testing_support::Run(bench.Plain());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  bench.ExpectTrue("the disk changed");
  Listed expected;
  for (int i = 1; i <= 8; ++i)
    expected[i <= std::min(after, as - 1) ? 1 : 2].push_back(BoardName(i));
  EXPECT_EQ(ListedByDisk(bench.Read("files.lst").value_or("")), expected);
}

// The process sleeps in a pause (nanosleep) now.
bool InPause(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  in >> number;
  return number == SYS_nanosleep || number == SYS_clock_nanosleep;
}

// files.lst and KOPALO.TXT planted as links to a file of the operator's, and as a regular
// KOPALO.TXT from an earlier run: a link is replaced, never written through; a file of that
// one name is added to as ever.
void PlantedLinks(Bench& bench) {
  bench.Write("copy.lst", "F01.ZIP\r\n2\r\nNOSUCH.ZIP\r\n2\r\n");
  const fs::path dir = bench.path();
  const std::string kept = "the operator's own file\r\n";
  const std::string not_found = "N:\\2\\NOSUCH.ZIP not found!\r\n";
  struct Plant {
    const char* what;
    std::function<void()> make;
    std::string log_before;  // what KOPALO.TXT holds before the lines of this run
  };
  const Plant plants[] = {
      {"symbolic links",
       [&] {
         fs::create_symlink(dir / "mine.txt", dir / "files.lst");
         fs::create_symlink(dir / "mine2.txt", dir / "KOPALO.TXT");
       },
       ""},
      {"hard links",
       [&] {
         fs::create_hard_link(dir / "mine.txt", dir / "files.lst");
         fs::create_hard_link(dir / "mine2.txt", dir / "KOPALO.TXT");
       },
       ""},
      {"a dangling link", [&] { fs::create_symlink(dir / "gone.txt", dir / "KOPALO.TXT"); }, ""},
      {"an earlier log", [&] { bench.Write("KOPALO.TXT", "earlier\r\n"); }, "earlier\r\n"},
  };
  for (const Plant& plant : plants) {
    SCOPED_TRACE(plant.what);
    bench.Reset();
    fs::remove(dir / "gone.txt");
    bench.Write("mine.txt", kept);
    bench.Write("mine2.txt", kept);
    plant.make();
    const RunResult run = testing_support::Run(bench.Plain());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(*bench.Read("mine.txt"), kept);
    EXPECT_EQ(*bench.Read("mine2.txt"), kept);
    EXPECT_FALSE(fs::exists(dir / "gone.txt"));
    for (const char* name : {"files.lst", "KOPALO.TXT"}) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / name))) << name;
      EXPECT_EQ(fs::hard_link_count(dir / name), 1u) << name;
    }
    EXPECT_EQ(bench.Read("KOPALO.TXT"), plant.log_before + not_found);
    EXPECT_EQ(ListedByDisk(bench.Read("files.lst").value_or("")), (Listed{{1, {"F01.ZIP"}}}));
    bench.ExpectTrue(plant.what);
  }
}

// A file size limit that the first line of files.lst crosses: the write is cut short, and the
// rest refused (the limit is the copier's, and its interpreter's, whose copies stay under it).
void LineCutShortByTheSizeLimit(Bench& bench) {
  const std::size_t before_line =
      CrLfLines({"These are the files you ordered from the Skyport 4 BBS",
                 "that we could find with the names and directory numbers",
                 "that you supplied us with. In some cases we may have sub-",
                 "stituted files of one kind with another of the same kind ",
                 "if we could not find the one you mentioned. Enjoy and thanks!", "", "",
                 std::string(64, '-')})
          .size();
  RunSpec spec = bench.Plain();
  spec.file_size_limit = static_cast<long>(before_line + 20);
  ASSERT_GT(spec.file_size_limit, static_cast<long>(Board(2).size()));
  const RunResult run = testing_support::Run(spec);
  EXPECT_EQ(run.exit_code, 101) << run.err;
  bench.ExpectTrue("the file size limit");
  EXPECT_EQ(bench.Read("files.lst")->size(), before_line);
}

void StoppedOverAnOldFile(Bench& bench) {
  bench.PlantOld("F01.ZIP", "an old order's F01");
  bench.PlantOld("F02.ZIP", "an old order's F02");
  const std::string interpreter = "COMMAND.COM.interposable";
  bench.UseInterpreter(testing_support::BinPath(interpreter));
  const std::vector<std::string> calls = CountCalls(bench, interpreter);
  std::vector<long> moments;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const long call = static_cast<long>(i) + 1;
    if (calls[i] == "poll") moments.push_back(call);
    if (calls[i] == "waitpid") moments.insert(moments.end(), {call, call + 1});
  }
  // A directory drive's copy is one host copy: every call of the interpreter.
  if (bench.drive() == Drive::kDirectory) {
    moments.clear();
    for (long call = 1; call <= static_cast<long>(calls.size()); ++call) moments.push_back(call);
  }
  ASSERT_FALSE(moments.empty());
  for (const long call : moments) {
    const RunResult run =
        RunWithFault(bench, interpreter, call,
                     {{"FAULT_MODE", "kill"}, {"FAULT_SIGNAL", "15"}, {"FAULT_TARGET", "p"}});
    bench.ExpectTrue("interpreter call " + std::to_string(call) + ":\n" + run.err);
    bench.Reset();
    if (::testing::Test::HasFailure()) return;
  }
}

// COMMAND.COM in the working directory: a script that runs the real one and, after its second
// copy, while it would tell of it, does `then` (the script ends by the signal). A copy that is
// whole on the disk is listed, one that is not whole there is not; a hang-up of the whole
// group stops the copier once that is settled.
void InterpreterEndedAfterTheCopy(Bench& bench) {
  struct Ending {
    const char* what;
    std::string then;
    int exit_code;  // -1: the copier stopped by the signal, as a stop does
    Listed listed;
    bool left_half;  // the stand-in put half a copy over the second one
  };
  const std::string disk1 = bench.Disk(1).string();
  const Ending endings[] = {
      {"a hang-up of the group", "kill -HUP 0", -1, {{1, {"F01.ZIP", "F02.ZIP"}}}, false},
      {"the interpreter alone stopped",
       "kill -TERM $$",
       0,
       {{1, {"F01.ZIP", "F02.ZIP", "F03.ZIP"}}},
       false},
      {"half a copy left by the interpreter",
       "printf half > half.bin; mcopy -i '" + disk1 +
           "' -D o half.bin ::/F02.ZIP; "
           "rm half.bin; kill -TERM $$",
       0,
       {{1, {"F01.ZIP"}}, {2, {"F02.ZIP", "F03.ZIP"}}},
       true},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    bench.Reset();
    bench.Write("interpreter.sh",
                "#!/bin/sh\n"
                "n=$(( $(cat count 2>/dev/null || echo 0) + 1 )); echo $n > count\n"
                "'" +
                    testing_support::BinPath("COMMAND.COM") +
                    "' \"$@\"; code=$?\n"
                    "[ $n -eq 2 ] && { " +
                    ending.then +
                    "; }\n"
                    "exit $code\n");
    fs::permissions(bench.path() / "interpreter.sh", fs::perms::owner_all);
    bench.UseInterpreter(bench.path() / "interpreter.sh");
    const RunResult run = testing_support::Run(bench.Plain());
    EXPECT_EQ(run.exit_code, ending.exit_code) << run.err;
    EXPECT_EQ(ListedByDisk(bench.Read("files.lst").value_or("")), ending.listed);
    if (ending.left_half)
      EXPECT_EQ(bench.OnDisk(1)["F02.ZIP"], "half");
    else
      bench.ExpectTrue(ending.what);
  }
  bench.UseInterpreter(testing_support::BinPath("COMMAND.COM"));
}

enum class Drives { kBoth, kImageOnly, kDirectoryOnly };

struct TruthCase {
  const char* name;
  int files;  // the order: F01.ZIP ... in directory 2
  // A directory drive tells no disk from another; an image takes writes far into its file.
  Drives drives;
  std::function<void(Bench&)> run;
};

const TruthCase kCases[] = {
    // Another disk put in the drive between two copies, not at a question, is a new floppy.
    {"disk_changed_after_a_copy", 8, Drives::kImageOnly,
     [](Bench& b) { ChangeDiskDuringCopies(b, 3, 99); }},
    {"disk_changed_as_a_copy_starts", 8, Drives::kImageOnly,
     [](Bench& b) { ChangeDiskDuringCopies(b, 99, 4); }},
    // Ctrl-C while "Now attempting to copy to disk." stands for the second file: that file is
    // never copied, so it is not listed.
    {"ctrl_c_before_the_second_copy", 2, Drives::kBoth,
     [](Bench& b) {
       testing_support::TerminalOptions options;
       options.program = "copyorder";
       options.cwd = b.path().string();
       options.env = b.Env();
       // The pauses as long as the program makes them, and longer: Ctrl-C is typed while the
       // second file's "Now attempting" stands, before the interpreter starts.
       options.env["TOOLKIT_PAUSE_SCALE"] = "3";
       testing_support::TerminalSession t(options);
       ASSERT_TRUE(fat_testing::Answer(t, "1] By File  2] By Input?", "1"));
       ASSERT_TRUE(fat_testing::Answer(t, "File name:", "copy.lst"));
       ASSERT_TRUE(fat_testing::AnswerFloppy(t, "Please enter a new disk.", "A:"));
       // Up once its line is written and the cursor stands below it, in its pause.
       ASSERT_TRUE(t.WaitUntil([&] {
         for (int row = 1; row + 3 <= 25; ++row)
           if (t.RowText(row).find("F02.ZIP located.") != std::string::npos)
             return t.RowText(row + 2).find("Now attempting to copy to disk.") !=
                        std::string::npos &&
                    t.CursorRow() == row + 3 && InPause(t.pid());
         return false;
       })) << t.ScreenText();
       t.Type("\x03");
       EXPECT_EQ(t.WaitExit(20), 255) << t.ScreenText();
       b.ExpectTrue("Ctrl-C");
       EXPECT_EQ(ListedByDisk(b.Read("files.lst").value_or("")), (Listed{{1, {"F01.ZIP"}}}));
     }},
    // A stop at any call between one copy and the next interpreter's start.
    {"sigterm_between_copies", 2, Drives::kBoth,
     [](Bench& b) {
       SweepBetweenCopies(b, {{"FAULT_MODE", "kill"}, {"FAULT_SIGNAL", "15"}});
     }},
    {"sighup_between_copies", 2, Drives::kBoth,
     [](Bench& b) {
       SweepBetweenCopies(b, {{"FAULT_MODE", "kill"}, {"FAULT_SIGNAL", "1"}});
     }},
    {"sigint_between_copies", 2, Drives::kBoth,
     [](Bench& b) {
       SweepBetweenCopies(b, {{"FAULT_MODE", "kill"}, {"FAULT_SIGNAL", "2"}});
     }},
    // Any call failing there: the check of the first copy (the image's stat, open, pread, its
    // listing), its line in files.lst, the interpreter's look-up.
    {"failed_call_between_copies", 2, Drives::kBoth,
     [](Bench& b) {
       SweepBetweenCopies(b, {{"FAULT_MODE", "fail"}, {"FAULT_ERRNO", "EIO"}});
     }},
    {"full_disk_between_copies", 2, Drives::kBoth,
     [](Bench& b) {
       SweepBetweenCopies(b, {{"FAULT_MODE", "fail"}, {"FAULT_ERRNO", "ENOSPC"}});
     }},
    {"short_write_between_copies", 2, Drives::kBoth,
     [](Bench& b) {
       SweepBetweenCopies(b, {{"FAULT_MODE", "fail"}, {"FAULT_ERRNO", "short"}});
     }},
    // A reused floppy that holds older files of the same names; the copier gets SIGTERM while
    // the interpreter copies, at each moment it waits for one of its tools (mdir, mcopy, mren)
    // and just after.
    {"reused_floppy_stopped_mid_copy", 2, Drives::kBoth, StoppedOverAnOldFile},
    // The interpreter ended by a signal once its copy was on the disk, while it told of it.
    {"interpreter_ended_after_the_copy", 3, Drives::kImageOnly, InterpreterEndedAfterTheCopy},
    {"line_cut_short_by_the_size_limit", 2, Drives::kDirectoryOnly, LineCutShortByTheSizeLimit},
    {"planted_links", 2, Drives::kBoth, PlantedLinks},
};

struct TruthParam {
  const TruthCase* c;
  Drive drive;
};

std::vector<TruthParam> AllRuns() {
  std::vector<TruthParam> runs;
  for (const TruthCase& c : kCases) {
    if (c.drives != Drives::kImageOnly) runs.push_back({&c, Drive::kDirectory});
    if (c.drives != Drives::kDirectoryOnly) runs.push_back({&c, Drive::kImage});
  }
  return runs;
}

void PrintTo(const TruthParam& p, std::ostream* os) {
  *os << p.c->name << (p.drive == Drive::kImage ? " on an image" : " on a directory");
}

class CopierTruth : public ::testing::TestWithParam<TruthParam> {};

TEST_P(CopierTruth, FilesLstTellsWhatIsOnEachDisk) {
  if (GetParam().drive == Drive::kImage) {
    if (const std::string why = fat_testing::WhyNoFatTools(); !why.empty()) GTEST_SKIP() << why;
  }
  Bench bench(GetParam().drive, GetParam().c->files);
  GetParam().c->run(bench);
}

INSTANTIATE_TEST_SUITE_P(Copier, CopierTruth, ::testing::ValuesIn(AllRuns()),
                         [](const ::testing::TestParamInfo<TruthParam>& run) {
                           return std::string(run.param.c->name) +
                                  (run.param.drive == Drive::kImage ? "_image" : "_directory");
                         });

}  // namespace
