// Whole runs of a probe program: the run-time error stop (report, exit code, the line on
// standard error), access failures as an unprivileged user, and what reaches a file at every
// kind of stop.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "fault_library.hpp"
#include "program_runner.hpp"
#include "run/run_error.hpp"

namespace {

using testing_support::Run;
using testing_support::RunResult;
using testing_support::RunSpec;
using testing_support::TempDir;

RunResult Probe(const TempDir& dir, std::vector<std::string> args, bool as_nobody = false) {
  RunSpec spec;
  spec.cwd = dir.path();
  spec.env = {{"DOS_DRIVE_T", dir.path().string()}};
  spec.program = "common_probe";
  spec.args = std::move(args);
  if (as_nobody) testing_support::RunAsUnprivileged(spec);
  return testing_support::Run(spec);
}

// The report line names a place that the stderr line explains: the source file's number and
// the line, both in hex.
void ExpectStop(const RunResult& run, int code, const std::string& operation,
                const std::string& stderr_part, const std::string& what) {
  EXPECT_EQ(run.exit_code, code) << what;
  char expected_start[32];
  std::snprintf(expected_start, sizeof expected_start, "Runtime error %03d at ", code);
  std::smatch place;
  // The report is the last line of standard output, whatever the program wrote before it.
  ASSERT_TRUE(std::regex_search(
      run.out, place,
      std::regex("(^|\n)" + std::string(expected_start) + "([0-9A-F]{4}):([0-9A-F]{4})\\.\r\n$")))
      << what << ": " << run.out;
  EXPECT_EQ(std::stoul(place[2].str(), nullptr, 16), run::SourceFileNumber("common_probe.cpp"))
      << what;
  const std::string source = "[" + place[2].str() + " = common_probe.cpp, line " +
                             std::to_string(std::stoul(place[3].str(), nullptr, 16)) + "]\n";
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << what << ": exactly one line";
  EXPECT_EQ(run.err.rfind("common_probe: " + operation, 0), 0u) << what << ": " << run.err;
  EXPECT_NE(run.err.find(stderr_part), std::string::npos) << what << ": " << run.err;
  EXPECT_NE(run.err.find(source), std::string::npos) << what << ": " << run.err;
}

TEST(ErrorStopRun, CodesReportsAndTheLineOnStandardError) {
  TempDir dir;
  dir.Write("SUB/FILE.TXT", "x\r\n");
  dir.Write("WORDS.TXT", "12 twelve\r\n");
  const std::string here = dir.path().string();
  const struct {
    std::vector<std::string> args;
    int code;
    const char* operation;
    std::string stderr_part;
  } cases[] = {
      {{"reset", "MISSING.TXT"}, 2, "open for reading", "\"MISSING.TXT\""},
      {{"reset", "T:\\SUB\\NONE.TXT"},
       2,
       "open for reading",
       "\"T:\\SUB\\NONE.TXT\" (" + here + "/SUB/NONE.TXT): no such file"},
      {{"reset", "T:\\NODIR\\FILE.TXT"}, 3, "open for reading", "does not exist"},
      // The first directory missing is the one named, however deep the name goes on.
      {{"reset", "T:\\NODIR\\SUB\\FILE.TXT"},
       3,
       "open for reading",
       "directory \"" + here + "/NODIR\" does not exist"},
      {{"reset", "T:\\SUB\\NO\\X\\FILE.TXT"},
       3,
       "open for reading",
       "directory \"" + here + "/SUB/NO\" does not exist"},
      {{"reset", "Z:\\FILE.TXT"}, 3, "open for reading", "set DOS_DRIVE_Z"},
      {{"rewrite", "Z:FILE.TXT"}, 3, "create", "DOS_DRIVE_Z"},
      {{"reset", "SUB"}, 5, "open for reading", "is a directory"},
      {{"rewrite", "sub"}, 5, "create", "\"sub\" (SUB)"},
      {{"append", "SUB"}, 5, "open for appending", "\"SUB\""},
      {{"append", "NEW.TXT"}, 2, "open for appending", "\"NEW.TXT\""},
      {{"erase", "NONE.TXT"}, 2, "erase", "\"NONE.TXT\""},
      {{"erase", "SUB"}, 5, "erase", "is a directory"},
      {{"rewrite", "/dev/full"}, 101, "write", "\"/dev/full\""},
      {{"numbers", "words.txt"}, 106, "read a number", "WORDS.TXT"},
      {{"close", "x"}, 103, "close", "not open"},
      {{"write-closed", "OUT.TXT"}, 103, "write", "file not open ["},
      {{"read-output", "OUT.TXT"}, 104, "read", "not open for reading"},
  };
  for (const auto& c : cases) {
    const std::string what = c.args[0] + " " + c.args[1];
    const RunResult run = Probe(dir, c.args);
    ExpectStop(run, c.code, c.operation, c.stderr_part, what);
  }
  EXPECT_TRUE(dir.Exists("SUB/FILE.TXT"));  // the failed erase of SUB took nothing
}

// Another program cuts a file short while it is read: the same stop as
// any read error, with the place of the read and the file's name.
TEST(ErrorStopRun, AFileCutShortWhileReadStopsWithItsPlaceAndName) {
  TempDir dir;
  dir.Write("BIG.TXT", std::string(1 << 20, 'x') + "\r\n");
  const RunResult run = Probe(dir, {"cut-short", "BIG.TXT"});
  ExpectStop(run, 100, "read", "\"BIG.TXT\": the file was cut short while it was being read",
             "cut short");
}

TEST(ErrorStopRun, NumbersBeforeTheBadWordAreKept) {
  TempDir dir;
  dir.Write("N.TXT", "1 2\r\n3 x4 5\r\n");
  const RunResult run = Probe(dir, {"numbers", "n.txt"});
  EXPECT_EQ(run.exit_code, 106);
  EXPECT_EQ(run.out.substr(0, 6), "1\n2\n3\n");
}

// A number too long for any integer stops the run as a word that is no number, unless the
// reader takes it as out of its range; a word that is no number stops that reader too.
TEST(ErrorStopRun, ANumberTooLargeForAnyIntegerIsOutOfRangeOnlyWhereAsked) {
  const struct {
    const char* operation;
    std::string bytes;
    std::string out;
    int code;
  } cases[] = {
      {"numbers", "1 99999999999999999999999 2", "1\n", 106},
      {"small-numbers",
       "1 99999999999999999999999 -99999999999999999999999\r\n9223372036854775808 "
       "+000000000000000000000000000042 2",
       "1\n-1\n-1\n-1\n42\n2\n", 0},
      {"small-numbers", "3 99999999999999999999999x 4", "3\n", 106},
      {"small-numbers", "5 +-99999999999999999999999 6", "5\n", 106},
      {"small-numbers", "7 - 8", "7\n", 106},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("N.TXT", c.bytes);
    const RunResult run = Probe(dir, {c.operation, "n.txt"});
    EXPECT_EQ(run.exit_code, c.code) << c.operation << " " << c.bytes << "\n" << run.err;
    // A stop's message follows the numbers read before it.
    const std::string numbers = c.code == 0 ? run.out : run.out.substr(0, c.out.size());
    EXPECT_EQ(numbers, c.out) << c.operation << " " << c.bytes;
  }
}

// Whatever a name holds, the line on standard error is one line of printable text.
TEST(ErrorStopRun, BytesThatAreNotPrintableTextAreShownNotSent) {
  TempDir dir;
  const struct {
    const char* what;
    std::string name;
    std::string shown;
  } cases[] = {
      {"ESC and LF", "BAD\x1B[2J\nNAME", "BAD\\x1B[2J\\x0ANAME"},
      {"C1 CSI in UTF-8",
       "BAD\xC2\x9B"
       "2JNAME",
       "BAD\\xC2\\x9B2JNAME"},
      {"raw C1 CSI and OSC",
       "BAD\x9B"
       "2J\x9D"
       "0;t\a",
       "BAD\\x9B2J\\x9D0;t\\x07"},
      {"invalid UTF-8", "BAD\xE2\x82NAME\xFF", "BAD\\xE2\\x82NAME\\xFF"},
      {"printable UTF-8 stays", "CAF\xC3\x89.TXT", "CAF\xC3\x89.TXT"},
  };
  for (const auto& c : cases) {
    const RunResult run = Probe(dir, {"reset", c.name});
    EXPECT_EQ(run.exit_code, 2) << c.what;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.what << ": " << run.err;
    if (c.shown != c.name) {
      EXPECT_EQ(run.err.find(c.name), std::string::npos) << c.what << ": sent as it is";
    }
    EXPECT_NE(run.err.find("\"" + c.shown + "\""), std::string::npos) << c.what << ": " << run.err;
  }
}

TEST(ErrorStopRun, AccessFailuresAsAnUnprivilegedUser) {
  if (const std::string& why = testing_support::WhyNotUnprivileged(); !why.empty())
    GTEST_SKIP() << why;
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const auto secret = dir.Write("SECRET.TXT", "s\r\n");
  ::chmod(secret.c_str(), 0600);
  const auto read_only = dir.Write("RO.TXT", "r\r\n");
  ::chmod(read_only.c_str(), 0444);
  const auto locked = dir.Write("LOCKED/IN.TXT", "l\r\n");
  ::chmod((dir / "LOCKED").c_str(), 0700);

  ExpectStop(Probe(dir, {"reset", "secret.txt"}, true), 5, "open for reading", "SECRET.TXT",
             "unreadable file");
  ExpectStop(Probe(dir, {"rewrite", "RO.TXT"}, true), 5, "create", "RO.TXT", "read-only target");
  ExpectStop(Probe(dir, {"append", "RO.TXT"}, true), 5, "open for appending", "RO.TXT",
             "read-only append");
  ExpectStop(Probe(dir, {"rewrite", "NEW.TXT"}, true), 5, "create", "NEW.TXT",
             "directory not writable");
  EXPECT_EQ(testing_support::ReadFile(read_only), "r\r\n");

  const RunResult ro = Probe(dir, {"reset", "ro.txt"}, true);
  EXPECT_EQ(ro.exit_code, 0) << ro.err;
  EXPECT_EQ(ro.out, "1 lines\n");

  // FileExists: a read-only file is there, an unreadable one is not. A directory that cannot
  // be read says nothing of what it holds: that is the access stop, naming it.
  const struct {
    const char* name;
    const char* out;
  } exists[] = {
      {"RO.TXT", "1\n"}, {"secret.txt", "0\n"}, {"", "1\n"}, {"NONE.TXT", "0\n"}, {"LOCKED", "0\n"},
  };
  const RunResult locked_in = Probe(dir, {"exists", "LOCKED/IN.TXT"}, true);
  EXPECT_EQ(locked_in.exit_code, 5) << locked_in.out << locked_in.err;
  EXPECT_NE(locked_in.err.find("read the directory \"LOCKED\": Permission denied"),
            std::string::npos)
      << locked_in.err;
  for (const auto& e : exists) {
    const RunResult run = Probe(dir, {"exists", e.name}, true);
    EXPECT_EQ(run.exit_code, 0) << e.name << run.err;
    EXPECT_EQ(run.out, e.out) << e.name;
  }
}

TEST(Stops, WrittenBytesReachTheFileAtEveryStop) {
  TempDir dir;
  const RunResult term = Probe(dir, {"sigterm", "T.TXT"});
  EXPECT_EQ(term.signal, SIGTERM);
  EXPECT_EQ(dir.Read("T.TXT"), "first\r\npartial");
  const RunResult hup = Probe(dir, {"sighup", "H.TXT"});
  EXPECT_EQ(hup.signal, SIGHUP);
  EXPECT_EQ(dir.Read("H.TXT"), "first\r\npartial");
  const RunResult end = Probe(dir, {"end", "E.TXT"});
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(dir.Read("E.TXT"), "unfinished");
  const RunResult brk = Probe(dir, {"sigint", "B.TXT"});
  EXPECT_EQ(brk.exit_code, 255);
  EXPECT_EQ(brk.err, "^C\n");
  EXPECT_EQ(brk.out, "");
  EXPECT_EQ(dir.Read("B.TXT").rfind("before\r\n", 0), 0u);
  // Ctrl-C in the middle of a long read, line by line, that waits for nothing.
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "line " + std::to_string(i) + "\r\n";
  dir.Write("MANY.TXT", many);
  const RunResult reading = Probe(dir, {"sigint-read", "MANY.TXT"});
  EXPECT_EQ(reading.exit_code, 255);
  EXPECT_EQ(reading.err, "^C\n");
  EXPECT_EQ(reading.out, "");
  const RunResult out = Probe(dir, {"rewrite", ""});  // the empty name: standard output
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.out, "written\r\n");
}

// Every open output file is written out at a stop, however many there are: the 33rd and on
// as much as the first.
TEST(Stops, EveryOpenFileReachesItsFileAtAStop) {
  TempDir dir;
  const RunResult term = Probe(dir, {"many-sigterm", "."});
  EXPECT_EQ(term.signal, SIGTERM) << term.err;
  for (int i = 1; i <= 40; ++i) {
    const std::string name = "F" + std::to_string(i) + ".TXT";
    EXPECT_EQ(dir.Read(name), "file " + std::to_string(i)) << name;
  }
}

// A reader that went away or a file size limit is a failed write, never a signal that kills
// the program before its stop: the write error stop, with what was written kept.
TEST(Stops, BrokenPipeAndFileSizeLimitAreTheWriteErrorStop) {
  TempDir dir;
  RunSpec spec;
  spec.program = "common_probe";
  spec.cwd = dir.path();
  spec.args = {"rewrite", ""};
  spec.stdout_unread = true;
  const RunResult pipe = testing_support::Run(spec);
  EXPECT_EQ(pipe.signal, 0);
  EXPECT_EQ(pipe.exit_code, 101);
  EXPECT_EQ(pipe.err.rfind("common_probe: write \"\" (standard output): Broken pipe", 0), 0u)
      << pipe.err;

  spec.args = {"rewrite", "BIG.TXT"};
  spec.stdout_unread = false;
  spec.file_size_limit = 4;
  const RunResult limit = testing_support::Run(spec);
  EXPECT_EQ(limit.signal, 0);
  ExpectStop(limit, 101, "write", "\"BIG.TXT\"", "file size limit");
  EXPECT_EQ(dir.Read("BIG.TXT"), "");  // no half of "written\r\n" stays
}

RunResult ProbeWith(const TempDir& dir, std::vector<std::string> args,
                    std::map<std::string, std::string> env, long file_size_limit = -1) {
  RunSpec spec;
  spec.cwd = dir.path();
  spec.program = "common_probe";
  spec.args = std::move(args);
  spec.env = std::move(env);
  spec.file_size_limit = file_size_limit;
  return testing_support::Run(spec);
}

using testing_support::SignalAfterWrite;

// The entries of the directory: a temporary left behind shows here.
std::set<std::string> Entries(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  return names;
}

// SIGTERM or SIGHUP that comes just after the system took a line: the stop writes out what
// is still buffered, never that line again.
TEST(Stops, ASignalRightAfterAWriteNeverWritesTheLineAgain) {
  const struct {
    const char* operation;
    int signal_number;
    std::string before, after;
  } cases[] = {
      {"rewrite", SIGTERM, "", "written\r\n"},
      {"rewrite", SIGHUP, "old\r\n", "written\r\n"},
      {"append", SIGTERM, "old\r\n", "old\r\nappended\r\n"},
      {"append", SIGHUP, "old\r\n", "old\r\nappended\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string what = std::string(c.operation) + " " + strsignal(c.signal_number);
    if (!c.before.empty()) dir.Write("LOG.TXT", c.before);
    const RunResult run =
        ProbeWith(dir, {c.operation, "LOG.TXT"}, SignalAfterWrite(c.signal_number, 1));
    EXPECT_EQ(run.signal, c.signal_number) << what << run.err;
    EXPECT_EQ(dir.Read("LOG.TXT"), c.after) << what;
  }
}

// A write that fails halfway (here at a file size limit) leaves the lines before it whole and
// no part of the line it was writing.
TEST(Stops, AFailedWriteLeavesNoHalfLine) {
  const struct {
    const char* operation;
    std::string before;
    long limit;
    int code;
    std::string after;
  } cases[] = {
      {"rewrite", "", 4, 101, ""},
      {"rewrite", "old\r\n", 8, 101, ""},
      {"append", "old\r\n", 9, 101, "old\r\n"},
      {"append", "old\r\n\x1A", 9, 101, "old\r\n"},  // cut at the Ctrl-Z, then at the line
      {"append", "old\r\n", 15, 0, "old\r\nappended\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string what = std::string(c.operation) + " limit " + std::to_string(c.limit);
    if (!c.before.empty()) dir.Write("LOG.TXT", c.before);
    const RunResult run = ProbeWith(dir, {c.operation, "LOG.TXT"}, {}, c.limit);
    EXPECT_EQ(run.exit_code, c.code) << what << run.err;
    EXPECT_EQ(dir.Read("LOG.TXT"), c.after) << what;
  }
}

// A file of use only whole takes the old one's place when it is complete; a failure or a stop
// before that, even SIGKILL, leaves the old file as it was and no temporary beside it.
TEST(Stops, AFileWrittenWholeReplacesTheOldOneOnlyWhenComplete) {
  const std::string whole = "written\r\nwhole\r\n";
  const struct {
    const char* what;
    std::map<std::string, std::string> env;
    long limit;
    int code, signal_number;
    bool old_there;
    std::string after;  // "" : no file
  } cases[] = {
      {"complete, over an old file", {}, -1, 0, 0, true, whole},
      {"complete, made anew", {}, -1, 0, 0, false, whole},
      {"a write fails", {}, 10, 101, 0, true, "old list\r\n"},
      {"a write fails, no old file", {}, 10, 101, 0, false, ""},
      {"SIGTERM after a write", SignalAfterWrite(SIGTERM, 1), -1, -1, SIGTERM, true,
       "old list\r\n"},
      {"SIGHUP after a write", SignalAfterWrite(SIGHUP, 1), -1, -1, SIGHUP, true, "old list\r\n"},
      {"SIGKILL after a write", SignalAfterWrite(SIGKILL, 1), -1, -1, SIGKILL, true,
       "old list\r\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (c.old_there) dir.Write("FOUND.LST", "old list\r\n");
    const RunResult run = ProbeWith(dir, {"whole", "FOUND.LST"}, c.env, c.limit > 0 ? c.limit : -1);
    EXPECT_EQ(run.exit_code, c.code) << c.what << run.err;
    EXPECT_EQ(run.signal, c.signal_number) << c.what;
    const std::set<std::string> expected =
        c.after.empty() ? std::set<std::string>{} : std::set<std::string>{"FOUND.LST"};
    EXPECT_EQ(Entries(dir), expected) << c.what << ": the file and nothing beside it";
    if (!c.after.empty()) { EXPECT_EQ(dir.Read("FOUND.LST"), c.after) << c.what; }
  }
}

// The file put in the old one's place keeps what the old one had: its permission bits, and a
// link that led to it still leads to it.
TEST(Stops, AFileWrittenWholeKeepsTheOldOnesModeAndLink) {
  TempDir dir;
  const auto target = dir.Write("LISTS/FOUND.LST", "old\r\n");
  ::chmod(target.c_str(), 0640);
  std::filesystem::create_symlink("LISTS/FOUND.LST", dir / "LINK.LST");
  const RunResult run = ProbeWith(dir, {"whole", "LINK.LST"}, {});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "LINK.LST"));
  EXPECT_EQ(dir.Read("LISTS/FOUND.LST"), "written\r\nwhole\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(dir), (std::set<std::string>{"LINK.LST", "LISTS"}));
}

// Reached through a link, a file of use only whole replaces what the link leads to only when
// it is complete: a failure or a stop before that leaves the target as it was, the link a
// link, and no temporary beside either.
TEST(Stops, AFileWrittenWholeThroughALinkLeavesTheTargetWholeWhenStopped) {
  const struct {
    const char* what;
    std::map<std::string, std::string> env;
    long limit;
    int code, signal_number;
  } cases[] = {
      {"a write fails", {}, 10, 101, 0},
      {"SIGTERM after a write", SignalAfterWrite(SIGTERM, 1), -1, -1, SIGTERM},
      {"SIGHUP after a write", SignalAfterWrite(SIGHUP, 1), -1, -1, SIGHUP},
      {"SIGKILL after a write", SignalAfterWrite(SIGKILL, 1), -1, -1, SIGKILL},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto target = dir.Write("LISTS/FOUND.LST", "old list\r\n");
    std::filesystem::create_symlink("LISTS/FOUND.LST", dir / "LINK.LST");
    const RunResult run = ProbeWith(dir, {"whole", "LINK.LST"}, c.env, c.limit);
    EXPECT_EQ(run.exit_code, c.code) << c.what << run.err;
    EXPECT_EQ(run.signal, c.signal_number) << c.what;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "LINK.LST")) << c.what;
    EXPECT_EQ(dir.Read("LISTS/FOUND.LST"), "old list\r\n") << c.what;
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"LINK.LST", "LISTS"})) << c.what;
    std::set<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "LISTS"))
      beside.insert(entry.path().filename().string());
    EXPECT_EQ(beside, std::set<std::string>{"FOUND.LST"}) << c.what;
  }
}

// Standard output the shell appends to a log (`>> LOG.TXT`) is the shell's file, not this
// program's: a write that fails there cuts nothing back, and the log's old lines stay.
TEST(Stops, AFailedWriteToStandardOutputAppendedToALogKeepsTheLog) {
  for (const char* operation : {"rewrite", "append"}) {
    TempDir dir;
    dir.Write("LOG.TXT", "old log\r\n");
    RunSpec spec;
    spec.cwd = dir.path();
    spec.program = "/bin/sh";
    spec.args = {"-c", "exec \"$0\" \"$1\" \"\" >> LOG.TXT",
                 testing_support::BinPath("common_probe"), operation};
    spec.file_size_limit = 12;  // the old log and three bytes more
    const RunResult run = testing_support::Run(spec);
    EXPECT_EQ(run.exit_code, 101) << operation << run.err;
    const std::string log = dir.Read("LOG.TXT");
    EXPECT_EQ(log.substr(0, 9), "old log\r\n") << operation << ": " << log;
  }
}

TEST(Stops, ArgumentsAsTheHostGivesThem) {
  TempDir dir;
  EXPECT_EQ(Probe(dir, {"args"}).out, "1 [args] [] [] []\n");
  EXPECT_EQ(Probe(dir, {"args", "a b", "", "c"}).out, "4 [args] [a b] [] [c]\n");
}

TEST(Stops, EmptyNameReadsStandardInput) {
  TempDir dir;
  RunSpec spec;
  spec.program = "common_probe";
  spec.args = {"reset", ""};
  spec.cwd = dir.path();
  spec.input = "a\r\nb\nc";
  const RunResult run = testing_support::Run(spec);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "3 lines\n");
}

}  // namespace
