// COMMAND.COM's command line: redirections, messages that cannot be written, quoted names
// and the length and words of the line.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "copy_board.hpp"
#include "host/system_calls.hpp"

namespace {

using namespace copy_board;

// `name` becomes part of the test's name, so it must be unique in the table and consist of
// letters, digits and underscores. A case checks a single file, which is why the line with two
// redirections appears twice, once for each target.
struct RedirectCase {
  const char* name;
  std::string line;
  std::string file;    // what the redirection writes to, relative to the directory
  std::string before;  // its content before the run, "" for none
  std::string after;
  int exit_code;
};
// GoogleTest finds this overload through the argument's type and prints the name in its messages
// in place of a dump of the struct's bytes.
void PrintTo(const RedirectCase& c, std::ostream* os) { *os << c.name; }

// Where `before` is longer than the message, the target must be cut and not just overwritten.
// "a_shorter_message_over_the_same" starts with the very text expected, so old bytes left at the
// end are the sole sign of a missing truncation.
const RedirectCase kRedirects[] = {
    {"create_replaces", "/c copy N:\\12\\GAME.ZIP A: > USE.TXT", "USE.TXT",
     "a long old content\r\n", CrLfLines(kCopied), 0},
    {"append_adds", "/c copy N:\\12\\GAME.ZIP A: >> USE.TXT", "USE.TXT", "old\r\n",
     "old\r\n" + CrLfLines(kCopied), 0},
    {"append_creates", "/c copy N:\\12\\GAME.ZIP A:>>USE.TXT", "USE.TXT", "", CrLfLines(kCopied),
     0},
    {"target_other_case", "/c copy N:\\12\\GAME.ZIP A: > use.txt", "USE.TXT", "old\r\n",
     CrLfLines(kCopied), 0},
    {"target_on_a_drive", "/c copy N:\\12\\GAME.ZIP A:\\ORDER >A:\\LOG.TXT", "floppy/LOG.TXT", "",
     CrLfLines(kCopied), 0},
    {"target_quoted_with_blank", "/c copy N:\\12\\GAME.ZIP A: > \"my log.txt\"", "my log.txt", "",
     CrLfLines(kCopied), 0},
    {"redirection_first", "/c >USE.TXT copy N:\\12\\GAME.ZIP A:", "USE.TXT", "", CrLfLines(kCopied),
     0},
    {"failure_goes_there_too", "/c copy N:\\12\\NONE A: > USE.TXT", "USE.TXT", "",
     CrLfLines({"File not found - N:\\12\\NONE", "        0 file(s) copied"}), 1},
    {"failure_replaces_a_longer_file", "/c copy N:\\12\\NONE A: > USE.TXT", "USE.TXT",
     std::string(5000, 'x') + "\r\n",
     CrLfLines({"File not found - N:\\12\\NONE", "        0 file(s) copied"}), 1},
    {"a_shorter_message_over_the_same", "/c copy N:\\12\\GAME.ZIP A: > USE.TXT", "USE.TXT",
     CrLfLines(kCopied) + "Insufficient disk space\r\n", CrLfLines(kCopied), 0},
    {"first_of_two_creates_is_left_empty", "/c copy N:\\12\\GAME.ZIP A: > FIRST.TXT > USE.TXT",
     "FIRST.TXT", "old\r\n", "", 0},
    {"second_of_two_creates_takes_it", "/c copy N:\\12\\GAME.ZIP A: > FIRST.TXT > USE.TXT",
     "USE.TXT", "a long old content\r\n", CrLfLines(kCopied), 0},
    {"command_in_capitals", "/C COPY N:\\12\\GAME.ZIP A: > USE.TXT", "USE.TXT", "",
     CrLfLines(kCopied), 0},
    {"command_mixed_case", "/c CoPy N:\\12\\GAME.ZIP A: > USE.TXT", "USE.TXT", "",
     CrLfLines(kCopied), 0},
};

class RedirectTest : public testing::TestWithParam<RedirectCase> {};

// Standard output must stay empty even where the copy fails: error messages follow the redirection
// just as the success message does.
TEST_P(RedirectTest, OutputLandsInTheTarget) {
  const RedirectCase& c = GetParam();
  Board board;
  // An empty `before` creates no file, so those cases also show that the redirection creates its
  // target.
  if (!c.before.empty()) board.dir().Write(c.file, c.before);
  const RunResult run = board.Command(c.line);
  EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  // Stops the case here if the target was not created, before the content is read.
  ASSERT_TRUE(board.dir().Exists(c.file));
  EXPECT_EQ(board.dir().Read(c.file), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, RedirectTest, testing::ValuesIn(kRedirects),
                         [](const auto& test) { return std::string(test.param.name); });

// `says` is the complete standard output. The message has to appear there because the redirection
// that should have taken it could not be set up.
struct RedirectFailureCase {
  const char* name;
  std::string line;
  std::string says;
};
void PrintTo(const RedirectFailureCase& c, std::ostream* os) { *os << c.name; }

// The copy in these lines is the plain one that succeeds elsewhere, so the redirection is what
// makes them fail. Each has a different obstacle: a missing input, a missing directory, a drive
// without a mapping, a directory as the target and a wildcard in the name.
const RedirectFailureCase kRedirectFailures[] = {
    {"input_missing", "/c copy N:\\12\\GAME.ZIP A: < IN.TXT", "File not found - IN.TXT"},
    {"output_in_missing_directory", "/c copy N:\\12\\GAME.ZIP A: > NODIR\\USE.TXT",
     "File creation error"},
    {"output_on_unmapped_drive", "/c copy N:\\12\\GAME.ZIP A: > B:\\USE.TXT",
     "File creation error"},
    {"output_onto_a_directory", "/c copy N:\\12\\GAME.ZIP A: > board", "File creation error"},
    {"output_name_with_star", "/c copy N:\\12\\GAME.ZIP A: > USE*.TXT", "File creation error"},
};

class RedirectFailureTest : public testing::TestWithParam<RedirectFailureCase> {};

// The floppy still holding ORDER alone shows that redirections are settled before the copy starts.
// If they were opened afterwards, GAME.ZIP would already be there when the error is told.
TEST_P(RedirectFailureTest, NothingIsCopied) {
  const RedirectFailureCase& c = GetParam();
  Board board;
  const RunResult run = board.Command(c.line);
  EXPECT_EQ(run.exit_code, 1);
  // One line and no count of files, because the copy was not attempted.
  EXPECT_EQ(run.out, CrLfLines({c.says}));
  EXPECT_EQ(Entries(board.floppy()), (std::vector<std::string>{"ORDER"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, RedirectFailureTest, testing::ValuesIn(kRedirectFailures),
                         [](const auto& test) { return std::string(test.param.name); });

// The exit code says whether the copy arrived, also when what the interpreter says cannot be
// written (a full disk under USE.TXT): the copier must not copy again a file that is there.
TEST(CopyMessages, AMessageThatCannotBeWrittenLeavesTheExitCodeToTheCopy) {
  // Opening /dev/full succeeds and writing to it fails with ENOSPC, so the redirection itself is
  // accepted and the trouble comes with the message.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to write to";
  // `told` is searched for within standard error and need not be all of it; the second case leaves
  // out the system's reason at the end.
  const struct {
    const char* what;
    std::string line;
    int exit_code;
    std::vector<std::string> floppy;
    std::string told;  // on standard error
  } cases[] = {
      {"the copy arrives",
       "/c copy N:\\12\\GAME.ZIP A: > /dev/full",
       0,
       {"GAME.ZIP", "ORDER"},
       "cannot write \"        1 file(s) copied\" to standard output: No space left on device"},
      {"the copy fails",
       "/c copy N:\\12\\NONE A: > /dev/full",
       1,
       {"ORDER"},
       "cannot write \"File not found - N:\\12\\NONE\" to standard output"},
  };
  for (const auto& c : cases) {
    Board board;
    const RunResult run = board.Command(c.line);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.what << "\n" << run.out << run.err;
    // A message that could not reach its target must not turn up on the original standard output
    // instead.
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_NE(run.err.find("COMMAND.COM: " + c.told), std::string::npos) << c.what << run.err;
    EXPECT_EQ(Entries(board.floppy()), c.floppy) << c.what;
  }
}

// The source is typed in lower case and stored in capitals. The copy takes the stored name, MY
// GAME.ZIP, and since NEW ORDER is an existing directory the file goes into it.
TEST(CopyNames, BlankInQuotedNamesOnBothSides) {
  Board board;
  board.dir().Write("board/12/MY GAME.ZIP", "spaced");
  fs::create_directories(board.floppy() / "NEW ORDER");
  const RunResult run =
      board.Command("/c copy \"N:\\12\\my game.zip\" \"A:\\NEW ORDER\" > USE.TXT");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(board.UseTxt(), CrLfLines(kCopied));
  EXPECT_EQ(board.dir().Read("floppy/NEW ORDER/MY GAME.ZIP"), "spaced");
}

// Without quotes the blank makes three names after "copy": N:\12\MY, GAME.ZIP and A:, one more
// than a source and a destination. The refusal goes to USE.TXT, so the redirection still took
// effect.
TEST(CopyNames, UnquotedBlankSplitsTheName) {
  Board board;
  board.dir().Write("board/12/MY GAME.ZIP", "spaced");
  const RunResult run = board.Command("/c copy N:\\12\\MY GAME.ZIP A: > USE.TXT");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(board.UseTxt(), CrLfLines({"Too many parameters"}));
}

// The longest line a command tail holds, and one character more.
TEST(CopyLine, LineOf126CharactersIsTakenWhole) {
  Board board;
  const std::string source(60, 'S');
  const std::string head = "/c copy N:\\12\\" + source + " A:\\ORDER\\";
  const std::string tail = " > USE.TXT";
  // The head takes 84 characters (14 before the source, 60 for it and 10 after) and the tail 10,
  // which leaves 32 for the destination name to reach 126.
  const std::string dest(126 - head.size() - tail.size(), 'D');
  board.dir().Write("board/12/" + source, "long");
  const std::string line = head + dest + tail;
  ASSERT_EQ(line.size(), 126u);
  const RunResult run = board.Command(line);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(board.UseTxt(), CrLfLines(kCopied));
  // The full name of 32 characters must exist; a line cut short or a shortened name would put the
  // file elsewhere.
  EXPECT_EQ(board.dir().Read("floppy/ORDER/" + dest), "long");

  // With 127 characters the redirection would name USE.TXTT. The message on standard output and
  // the absence of that file show that the line is refused before its redirection is carried out;
  // cut to 126 characters, it would have run as the line above did.
  const RunResult longer = board.Command(line + "T");
  EXPECT_EQ(longer.exit_code, 1);
  EXPECT_EQ(longer.out, CrLfLines({"Bad command or file name"}));
  EXPECT_FALSE(board.dir().Exists("USE.TXTT"));
}

// The four arguments have to act as the one line "/c copy N:\12\GAME.ZIP A:". No redirection is
// given, so the message is on standard output.
TEST(CopyLine, WordsGivenApartAreJoined) {
  Board board;
  const RunResult run = testing_support::Run({"COMMAND.COM",
                                              {"/c", "copy", "N:\\12\\GAME.ZIP", "A:"},
                                              board.dir().path(),
                                              "",
                                              {{"DOS_DRIVE_A", board.floppy().string()},
                                               {"DOS_DRIVE_N", (board.dir() / "board").string()}}});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, CrLfLines(kCopied));
  EXPECT_TRUE(board.dir().Exists("floppy/GAME.ZIP"));
}

TEST(CopyLine, WithoutSlashCItSaysWhatItIsForAndFails) {
  Board board;
  // No argument at all, a command without the switch in front, and a different switch. One board
  // serves the three runs because none of them may change it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"copy N:\\12\\GAME.ZIP A:"}, {"/k", "copy"}}) {
    const RunResult run =
        testing_support::Run({"COMMAND.COM",
                              args,
                              board.dir().path(),
                              "",
                              {{"DOS_DRIVE_A", board.floppy().string()},
                               {"DOS_DRIVE_N", (board.dir() / "board").string()}}});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("/c copy SOURCE DEST"), std::string::npos) << run.err;
    // The help must stay a single line, so exactly one newline is counted on standard error.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    EXPECT_EQ(Entries(board.floppy()), (std::vector<std::string>{"ORDER"}));
  }
}

// The switch with nothing after it counts as success and says nothing, unlike leaving out the
// switch, which fails with the help line.
TEST(CopyLine, EmptyLineDoesNothing) {
  Board board;
  const RunResult run = board.Command("/c");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
}

}  // namespace
