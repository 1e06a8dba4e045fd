// pairpick as a whole program: output byte for byte for the edge cases of its lookup, and
// every failure with its exit code and what was written before it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.hpp"

namespace {

using testing_support::CrLfLines;
using testing_support::RunResult;
using testing_support::RunSpec;
using testing_support::TempDir;

// Runs the program inside the test's own directory, so plain names such as "names.txt" resolve
// there, and hands it `input` as standard input. DOS_DRIVE_L maps drive L: to that same directory,
// which makes "L:\NAMES.TXT" and "names.txt" one file. Q: is given no mapping here, and the
// unmapped drive case in Failures relies on that.
RunResult Pairpick(const TempDir& dir, const std::vector<std::string>& args,
                   const std::string& input = "") {
  RunSpec spec;
  spec.program = "pairpick";
  spec.args = args;
  spec.cwd = dir.path();
  spec.input = input;
  spec.env = {{"DOS_DRIVE_L", dir.path().string()}};
  return testing_support::Run(spec);
}

TEST(Pairpick, Lookups) {
  // 255 n's and a five-byte tail, 260 bytes in all: it can equal a name of 300 N's only once both
  // are cut to 255.
  const std::string l300 = std::string(255, 'n') + "-tail";
  const struct {
    const char* what;
    std::string names;
    std::string lookup;
    std::string output;
  } cases[] = {
      {"empty names file", "", CrLfLines({"A", "1"}), ""},
      {"one match: a pair", CrLfLines({"GAME.ZIP"}), CrLfLines({"X", "0", "GAME.ZIP", "A game"}),
       CrLfLines({"GAME.ZIP", "A game"})},
      {"no match stands alone", CrLfLines({"NONE"}), CrLfLines({"A", "1"}), CrLfLines({"NONE"})},
      {"found twice: both partners in order", CrLfLines({"a"}),
       CrLfLines({"A", "first", "B", "x", "a", "second"}), CrLfLines({"a", "first", "second"})},
      {"match on the last line: empty partner", CrLfLines({"END"}), CrLfLines({"x", "end"}),
       CrLfLines({"END", ""})},
      {"last line without line end", CrLfLines({"END"}), "x\r\nend", CrLfLines({"END", ""})},
      {"partner without line end", CrLfLines({"K"}), "k\r\nlast", CrLfLines({"K", "last"})},
      {"case ignored both ways, each written as it is", CrLfLines({"GaMe.Zip"}),
       CrLfLines({"gAmE.zIP", "Partner In Case"}), CrLfLines({"GaMe.Zip", "Partner In Case"})},
      {"trailing blank does not match", CrLfLines({"NAME"}), CrLfLines({"NAME ", "no", "x"}),
       CrLfLines({"NAME"})},
      {"a partner is never compared", CrLfLines({"A"}), CrLfLines({"A", "A", "A", "p", "A"}),
       CrLfLines({"A", "A", "p", ""})},
      {"empty name matches empty lines not taken as partners", CrLfLines({""}),
       CrLfLines({"", "", "x", "", "y", ""}), CrLfLines({"", "", "y", ""})},
      {"equal names each looked up", CrLfLines({"A", "B", "a"}), CrLfLines({"a", "1", "b", "2"}),
       CrLfLines({"A", "1", "B", "2", "a", "1"})},
      {"names file of LF, CR and no final end", "A\nb\rc",
       CrLfLines({"C", "3", "B", "2", "A", "1"}), CrLfLines({"A", "1", "b", "2", "c", "3"})},
      {"lookup file of LF and CR", CrLfLines({"A"}), "x\na\n1\ra\r2", CrLfLines({"A", "1", "2"})},
      {"Ctrl-Z ends the lookup file", CrLfLines({"A"}),
       "a\r\n1\r\n\x1A"
       "a\r\n2\r\n",
       CrLfLines({"A", "1"})},
      {"Ctrl-Z right after a match: empty partner", CrLfLines({"A"}),
       "a\r\n\x1A"
       "1\r\n",
       CrLfLines({"A", ""})},
      {"Ctrl-Z ends the names file",
       "A\r\n\x1A"
       "B\r\n",
       CrLfLines({"a", "1", "b", "2"}), CrLfLines({"A", "1"})},
      {"long lines cut to 255 on both sides", CrLfLines({std::string(300, 'N')}),
       CrLfLines({l300, std::string(400, 'p')}),
       CrLfLines({std::string(255, 'N'), std::string(255, 'p')})},
      {"8-bit letters are not folded", CrLfLines({"\xE9t\xE9"}),
       CrLfLines({"\xC9T\xC9", "no", "\xE9T\xE9", "yes"}), CrLfLines({"\xE9t\xE9", "yes"})},
      {"NUL bytes pass through", CrLfLines({std::string("a\0b", 3)}),
       CrLfLines({std::string("A\0B", 3), std::string("\0\x7F\xFF", 3)}),
       CrLfLines({std::string("a\0b", 3), std::string("\0\x7F\xFF", 3)})},
  };
  for (const auto& c : cases) {
    // A fresh directory for each case, so an out.txt left by an earlier case cannot pass for this
    // one's result.
    TempDir dir;
    dir.Write("names.txt", c.names);
    dir.Write("lookup.txt", c.lookup);
    const RunResult run = Pairpick(dir, {"names.txt", "lookup.txt", "out.txt"});
    EXPECT_EQ(run.exit_code, 0) << c.what << ": " << run.out << run.err;
    // With an output file named, nothing may reach standard output.
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_EQ(dir.Read("out.txt"), c.output) << c.what;
  }
}

// Lines of every length around the reader's buffer, matched across it.
TEST(Pairpick, LookupFileLargerThanTheReadBuffer) {
  // The name is written once, ahead of its partners, however many matches follow.
  std::string lookup, expected = CrLfLines({"target"});
  // Filler lines run from 0 to 96 f's and so never equal the name; their ends alternate between CR
  // LF and LF. Since 61 and 97 share no factor, the matches follow fillers of shifting length and
  // fall at varied offsets in the file.
  for (int i = 0; lookup.size() < 300000; ++i) {
    lookup += std::string(static_cast<std::size_t>(i % 97), 'f') + (i % 2 ? "\n" : "\r\n");
    if (i % 61 == 0) {
      const std::string partner = "partner " + std::to_string(i);
      // A match line ends in a lone CR when i is a multiple of 3, otherwise in CR LF: i = 0 gives
      // "target", CR, "partner 0", while i = 61 gives "TARGET", CR LF, "partner 61". The lone CR
      // must end the line by itself, as the partner's first letter comes right after it.
      lookup += (i % 3 ? "TARGET\r\n" : "target\r") + partner + "\n";
      expected += partner + "\r\n";
    }
  }
  TempDir dir;
  dir.Write("names.txt", CrLfLines({"target"}));
  dir.Write("lookup.txt", lookup);
  const RunResult run = Pairpick(dir, {"names.txt", "lookup.txt", "out.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(dir.Read("out.txt"), expected);
}

// The arguments differ from the stored names in letter case and in the slash used, yet must find
// them. The fourth argument must not make the run fail.
TEST(Pairpick, NamesAndDrives) {
  TempDir dir;
  dir.Write("LISTS/NAMES.TXT", CrLfLines({"a"}));
  dir.Write("LISTS/Lookup.Txt", CrLfLines({"A", "1"}));
  const RunResult run =
      Pairpick(dir, {"l:\\lists\\names.txt", "L:/LISTS/LOOKUP.TXT", "L:\\LISTS\\Out.Txt", "extra"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(dir.Read("LISTS/Out.Txt"), CrLfLines({"a", "1"}));  // created as given
}

// An empty NAMES argument means standard input, and leaving OUTPUT out means standard output. In
// the first run B has no match and stands alone after A's pair.
TEST(Pairpick, StandardInputAndOutput) {
  TempDir dir;
  dir.Write("lookup.txt", CrLfLines({"a", "1"}));
  const RunResult in = Pairpick(dir, {"", "lookup.txt", "out.txt"}, "A\r\nB\r\n");
  EXPECT_EQ(in.exit_code, 0) << in.err;
  EXPECT_EQ(dir.Read("out.txt"), CrLfLines({"A", "1", "B"}));
  dir.Write("names.txt", CrLfLines({"a"}));
  const RunResult out = Pairpick(dir, {"names.txt", "lookup.txt"});
  EXPECT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, CrLfLines({"a", "1"}));
}

// Every failure: the report, the exit code, and what the output file holds by then.
TEST(Pairpick, Failures) {
  // `output_created` and `output` are about out.txt in the test directory, whatever OUTPUT the
  // case names; for /dev/full or DIR the check is that no out.txt turns up.
  const struct {
    const char* what;
    std::vector<std::string> args;
    int code;
    bool output_created;
    std::string output;
  } cases[] = {
      {"names file missing", {"none.txt", "lookup.txt", "out.txt"}, 2, false, ""},
      {"names file is a directory", {"DIR", "lookup.txt", "out.txt"}, 5, false, ""},
      {"names file on an unmapped drive", {"Q:\\NAMES.TXT", "lookup.txt", "out.txt"}, 3, false, ""},
      {"output is a directory", {"names.txt", "lookup.txt", "DIR"}, 5, false, ""},
      {"output in a missing directory",
       {"names.txt", "lookup.txt", "NODIR\\OUT.TXT"},
       3,
       false,
       ""},
      {"output device full", {"names.txt", "lookup.txt", "/dev/full"}, 101, false, ""},
      // The output is of use only whole: a stop after the first name leaves none.
      {"lookup missing: stops after the first name",
       {"names.txt", "none.txt", "out.txt"},
       2,
       false,
       ""},
      {"lookup is a directory", {"names.txt", "DIR", "out.txt"}, 5, false, ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.Write("names.txt", CrLfLines({"first", "second"}));
    dir.Write("lookup.txt", CrLfLines({"first", "1"}));
    // Writing a file inside DIR is what makes DIR exist as a directory, for the cases that pass it
    // where a file is expected.
    dir.Write("DIR/keep", "");
    const RunResult run = Pairpick(dir, c.args);
    EXPECT_EQ(run.exit_code, c.code) << c.what;
    char report[32];
    // The code is padded to three digits: 2 gives "Runtime error 002 at " and 101 gives "Runtime
    // error 101 at ". What follows "at" is left unchecked.
    std::snprintf(report, sizeof report, "Runtime error %03d at ", c.code);
    // rfind from position 0 can match only at the very start, so this tests for a prefix. The
    // runtime error goes to standard output, the program's own message to standard error.
    EXPECT_EQ(run.out.rfind(report, 0), 0u) << c.what << ": " << run.out;
    EXPECT_EQ(run.err.rfind("pairpick: ", 0), 0u) << c.what << ": " << run.err;
    EXPECT_EQ(dir.Exists("out.txt"), c.output_created) << c.what;
    if (c.output_created) { EXPECT_EQ(dir.Read("out.txt"), c.output) << c.what; }
  }
}

// An OUTPUT that is NAMES or LOOKUP, however it is spelled, would destroy what is still to be
// read: it is refused before anything is written (access denied), and both files stay.
TEST(Pairpick, OutputThatIsAnInputIsRefused) {
  // More than 200000 bytes of names, so that the refusal is tested on a long input as well as on
  // the two-line one; a late check could have written over part of it by then.
  std::string many;
  for (int i = 0; many.size() < 200000; ++i) many += "name" + std::to_string(i) + "\r\n";
  // `input` is the word the message must use. In the last case the output is both inputs at once,
  // and NAMES is the one reported.
  const struct {
    const char* what;
    std::vector<std::string> args;  // "@" before a name: its absolute path
    const char* input;              // NAMES or LOOKUP
  } cases[] = {
      {"names as spelled", {"names.txt", "lookup.txt", "names.txt"}, "NAMES"},
      {"names through a drive, in capitals", {"names.txt", "lookup.txt", "L:\\NAMES.TXT"}, "NAMES"},
      {"lookup as spelled", {"names.txt", "lookup.txt", "lookup.txt"}, "LOOKUP"},
      {"lookup by its absolute path, a trailing dot",
       {"names.txt", "lookup.txt", "@LOOKUP.TXT."},
       "LOOKUP"},
      {"a symbolic link to names", {"names.txt", "lookup.txt", "link.txt"}, "NAMES"},
      {"a hard link to lookup", {"names.txt", "lookup.txt", "hard.txt"}, "LOOKUP"},
      {"names that is lookup too", {"lookup.txt", "lookup.txt", "LOOKUP.TXT"}, "NAMES"},
  };
  for (const std::string& names : {CrLfLines({"a", "b"}), many}) {
    for (const auto& c : cases) {
      TempDir dir;
      dir.Write("names.txt", names);
      const std::string lookup = CrLfLines({"a", "1", "name7", "2"});
      dir.Write("lookup.txt", lookup);
      // The link's target is relative and resolves from the link's own directory, so it reaches
      // names.txt there. A hard link has no target to follow: hard.txt and lookup.txt can be known
      // as one file only by the file's identity, not by their paths.
      std::filesystem::create_symlink("names.txt", dir / "link.txt");
      std::filesystem::create_hard_link(dir / "lookup.txt", dir / "hard.txt");
      // A copy, since the table is const and "@" stands for a directory that differs on each pass.
      // front() needs a non-empty argument, so a case with "" for standard input would not fit
      // this loop.
      std::vector<std::string> args = c.args;
      for (std::string& arg : args)
        if (arg.front() == '@') arg = (dir / arg.substr(1)).string();
      const RunResult run = Pairpick(dir, args);
      EXPECT_EQ(run.exit_code, 5) << c.what << "\n" << run.out << run.err;
      EXPECT_EQ(run.out.rfind("Runtime error 005 at ", 0), 0u) << c.what << ": " << run.out;
      EXPECT_NE(run.err.find(std::string("is the same file as ") + c.input), std::string::npos)
          << c.what << ": " << run.err;
      EXPECT_EQ(dir.Read("names.txt"), names) << c.what;
      EXPECT_EQ(dir.Read("lookup.txt"), lookup) << c.what;
      // The four entries are names.txt, lookup.txt, link.txt and hard.txt; a fifth would be
      // something the refused run left behind.
      std::size_t entries = 0;
      for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++entries;
      EXPECT_EQ(entries, 4u) << c.what << ": nothing left beside them";
    }
  }
}

// Standard input is the file it was opened on: NAMES read from OUTPUT itself is refused too.
TEST(Pairpick, NamesOnStandardInputThatIsTheOutputIsRefused) {
  // The shell is needed to open names.txt itself as standard input, where Pairpick() passes on
  // bytes. "$0" is the program's path, given after the command string; '' is the empty NAMES
  // argument; NAMES.TXT reaches the same file in other letters.
  TempDir dir;
  const std::string names = CrLfLines({"a", "b"});
  dir.Write("names.txt", names);
  dir.Write("lookup.txt", CrLfLines({"a", "1"}));
  RunSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", "exec \"$0\" '' lookup.txt NAMES.TXT < names.txt",
               testing_support::BinPath("pairpick")};
  spec.cwd = dir.path();
  const RunResult run = testing_support::Run(spec);
  EXPECT_EQ(run.exit_code, 5) << run.out << run.err;
  EXPECT_NE(run.err.find("is the same file as NAMES"), std::string::npos) << run.err;
  EXPECT_EQ(dir.Read("names.txt"), names);
}

// none.txt does not exist, and opening it would end in exit code 2 as in Failures. Exit code 0
// therefore shows that the lookup is not opened until there is a name to look up.
TEST(Pairpick, EmptyNamesFileNeverOpensTheLookupFile) {
  TempDir dir;
  dir.Write("names.txt", "");
  const RunResult run = Pairpick(dir, {"names.txt", "none.txt", "out.txt"});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(dir.Read("out.txt"), "");
}

TEST(Pairpick, UnreadableFilesAsAnUnprivilegedUser) {
  if (const std::string& why = testing_support::WhyNotUnprivileged(); !why.empty())
    GTEST_SKIP() << why;
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  // The directory has been opened to everyone first, so that the other user may create files in it
  // and a refusal below comes from the mode of the file under test.
  const auto names = dir.Write("names.txt", CrLfLines({"a"}));
  const auto lookup = dir.Write("lookup.txt", CrLfLines({"a", "1"}));
  const auto read_only_out = dir.Write("ro.txt", "keep");
  ::chmod(read_only_out.c_str(), 0444);
  // Builds its own spec because the switch to the unprivileged user has to be made on it before
  // the run.
  auto as_nobody = [&](std::vector<std::string> args) {
    RunSpec spec;
    spec.program = "pairpick";
    spec.args = std::move(args);
    spec.cwd = dir.path();
    testing_support::RunAsUnprivileged(spec);
    return testing_support::Run(spec);
  };
  ::chmod(names.c_str(), 0600);
  // Mode 0600 leaves names.txt to its owner, so opening it fails before any output appears.
  EXPECT_EQ(as_nobody({"names.txt", "lookup.txt", "out.txt"}).exit_code, 5);
  EXPECT_FALSE(dir.Exists("out.txt"));
  ::chmod(names.c_str(), 0644);
  // names.txt is readable again, so the read-only output is what fails now. The directory would
  // let this user replace ro.txt by a rename; the kept text shows that the file's own mode is
  // respected.
  EXPECT_EQ(as_nobody({"names.txt", "lookup.txt", "ro.txt"}).exit_code, 5);
  EXPECT_EQ(dir.Read("ro.txt"), "keep");
  ::chmod(lookup.c_str(), 0600);
  // Now the lookup alone is closed to the user, while out.txt could be created.
  EXPECT_EQ(as_nobody({"names.txt", "lookup.txt", "out.txt"}).exit_code, 5);
  EXPECT_FALSE(dir.Exists("out.txt"));  // stopped after the first name: nothing half made
}

}  // namespace
