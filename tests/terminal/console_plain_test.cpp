// The console with no terminal: plain text on standard error, the keyboard from standard
// input, line by line.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "program_runner.hpp"

namespace {

using testing_support::Run;
using testing_support::RunResult;
using testing_support::RunSpec;
using testing_support::TempDir;

// Runs console_probe on the given operations in a temporary directory that lives until Run has
// returned. The pause scale defaults to "0", so a test that wants real pauses must pass its own.
RunResult Probe(const std::vector<std::string>& ops, const std::string& input = "",
                bool close_stdin = false, const std::string& pause_scale = "0") {
  TempDir dir;
  RunSpec spec;
  spec.env["TOOLKIT_PAUSE_SCALE"] = pause_scale;
  spec.program = "console_probe";
  spec.args = ops;
  spec.cwd = dir.path();
  spec.input = input;
  spec.close_stdin = close_stdin;
  return Run(spec);
}

// The source line in a stop's report on standard error, as "[probe line]" when it is one of
// the probe's own: a stop at the keyboard names the line that read it.
std::string Placed(const std::string& err) {
  // The address and the line number shift when the probe is edited, so both are masked. The file
  // name is matched literally: a stop placed in another source file stays as it is and fails the
  // comparison.
  return std::regex_replace(err, std::regex(R"(\[[0-9A-F]{4} = console_probe\.cpp, line [0-9]+\])"),
                            "[probe line]");
}

// The report as Placed leaves it. It starts with ^C and no line end before it, so it follows
// directly on whatever text was written last, as in "q^C".
const std::string kKeyboardEnded =
    "^C\nconsole_probe: read the keyboard: the keyboard input ended [probe line]\n";

struct PlainCase {
  const char* name;
  std::vector<std::string> ops;
  std::string input;
  std::string err;
  int exit_code;
};

TEST(TerminalPlain, WritesTextAndLineEndsOnly) {
  // Go-tos write nothing here, so the box's glyphs arrive in drawing order: top-left corner, the
  // top and bottom edge of column 2, top-right corner, the two sides of row 2, then the bottom
  // corners.
  const std::vector<PlainCase> cases = {
      {"text and line ends", {"write", "ab", "line", "write", "c"}, "", "ab\nc", 0},
      {"screen operations are silent",
       {"clear", "color", "130", "background", "0", "window", "12", "8", "68", "15", "goto", "3",
        "2", "cursor", "off", "cursor", "on", "write", "x"},
       "",
       "x",
       0},
      {"control and high bytes as glyphs",
       {"write", "\\x1b[2J\\x01\\x7f\\xc9\\xcd\\xb3\\x00"},
       "",
       "\u2190[2J\u263A\u2302\u2554\u2550\u2502 ",
       0},
      {"a box in glyphs",
       {"box", "1", "1", "3", "3", "D"},
       "",
       "\u2554\u2550\u2550\u2557\u2551\u2551\u255A\u255D",
       0},
  };
  for (const PlainCase& c : cases) {
    const RunResult r = Probe(c.ops, c.input);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
  }
}

TEST(TerminalPlain, StopReportStartsOnAFreshLine) {
  // The text leaves the line unfinished, so the report has to end it first. rfind with position 0
  // can match at the start alone, which makes the check below a "starts with".
  const RunResult r = Probe({"write", "Searching... ", "open", "/nonexistent/x.lst"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.err.rfind("Searching... \nconsole_probe: ", 0), 0u) << r.err;
}

TEST(TerminalPlain, ReadsLinesFromStandardInput) {
  // The line end before each <line> is what the console writes when a read finishes; the input
  // itself is not echoed. Of 130 characters the 4 beyond 126 are dropped with their line, so the
  // second read gets "next" and not "aaaa".
  const std::vector<PlainCase> cases = {
      {"LF lines", {"read", "read"}, "one\ntwo\n", "\n<one>\n<two>", 0},
      {"CR LF is one line end", {"read", "read"}, "one\r\ntwo\r\n", "\n<one>\n<two>", 0},
      {"lone CR ends a line", {"read", "read"}, "one\rtwo\r", "\n<one>\n<two>", 0},
      {"empty lines stay lines", {"read", "read"}, "\r\n\n", "\n<>\n<>", 0},
      {"last line without its end", {"read"}, "tail", "\n<tail>", 0},
      {"126 characters kept",
       {"read", "read"},
       std::string(130, 'a') + "\nnext\n",
       "\n<" + std::string(126, 'a') + ">\n<next>",
       0},
      {"end of input is Ctrl-Break",
       {"write", "q", "read", "write", "never"},
       "",
       "q" + kKeyboardEnded,
       255},
      {"end after a line", {"read", "read"}, "x\n", "\n<x>" + kKeyboardEnded, 255},
  };
  for (const PlainCase& c : cases) {
    const RunResult r = Probe(c.ops, c.input);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(Placed(r.err), c.err) << c.name;
  }
  // A standard input that is closed, not just empty, has to end in the same way.
  const RunResult closed = Probe({"read"}, "", true);
  EXPECT_EQ(closed.exit_code, 255);
  EXPECT_EQ(Placed(closed.err), kKeyboardEnded);
}

TEST(TerminalPlain, PauseScaleZeroSkipsPauses) {
  // Ten minutes of pauses: the run would outlast any test's patience unless skipped.
  const RunResult r = Probe({"pause", "300000", "write", "a", "pause", "300000", "write", "b"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "ab");
}

TEST(TerminalPlain, ReadsNumbers) {
  // A number takes its whole line: after "  -12  x" the next read gets "rest", not "x". Skipped
  // blank lines still write a line end each, hence three of them before -12.
  const std::vector<PlainCase> cases = {
      {"one word", {"number"}, "5 files\n", "\n5", 0},
      {"blanks and empty lines skipped",
       {"number", "read"},
       "\n   \n  -12  x\nrest\n",
       "\n\n\n-12\n<rest>",
       0},
      {"plus sign", {"number"}, "+7\n", "\n7", 0},
      {"the largest number taken", {"number"}, "2147483647\n", "\n2147483647", 0},
      {"the most negative number taken", {"number"}, "-2147483647\n", "\n-2147483647", 0},
      {"end of input is Ctrl-Break", {"number"}, "\n  \n", "\n\n" + kKeyboardEnded, 255},
  };
  for (const PlainCase& c : cases) {
    const RunResult r = Probe(c.ops, c.input);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(Placed(r.err), c.err) << c.name;
  }
  // The stop names the probe's line that asked for the number, not the console's.
  for (const std::string bad :
       {"x\n", "5x files\n", "-\n", "99999999999\n", "2147483648\n", "-2147483648\n"}) {
    // The range is symmetric: -2147483648 is refused although 32 bits could hold it, while
    // -2147483647 passes above.
    const RunResult r = Probe({"number"}, bad);
    EXPECT_EQ(r.exit_code, 106) << bad;
    // The runtime error line goes to standard output, the explanation to standard error.
    EXPECT_NE(r.out.find("Runtime error 106 at "), std::string::npos) << bad;
    EXPECT_NE(Placed(r.err).find(": read a number \"\" (keyboard): invalid numeric format "
                                 "[probe line]\n"),
              std::string::npos)
        << r.err;
  }
}

}  // namespace
