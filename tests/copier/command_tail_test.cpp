// The command line the copier gives the interpreter, seen by a COMMAND.COM that notes its
// argument and then runs the real one: its exact form, the trailing "\" of a destination, and
// names with blanks in double quotes.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "case_name.hpp"
#include "copier_desk.hpp"

namespace copier_test {
namespace {

namespace fs = std::filesystem;

// The lines in `order` become order.txt, here a file name followed by its directory, and
// `list_line` is the single entry expected between the two rules of files.lst.
struct TailCase {
  const char* what;
  const char* program;
  std::vector<std::string> order;
  std::string destination;
  std::string tail;     // the interpreter's one argument
  std::string arrives;  // on floppy A
  std::string list_line;
};
void PrintTo(const TailCase& c, std::ostream* os) { *os << c.what; }

class CommandTailTest : public testing::TestWithParam<TailCase> {};

TEST_P(CommandTailTest, AsTheInterpreterGetsIt) {
  const TailCase& c = GetParam();
  Desk desk;
  // The desk's COMMAND.COM is a symlink to the real interpreter, so it has to go first: writing
  // through the link would change the binary it points to.
  fs::remove(desk.path() / "COMMAND.COM");
  // The script appends its arguments, joined by blanks, to tails.txt and then replaces itself with
  // the real interpreter, passing the same arguments on, so the copy still takes place and its
  // result can be checked too.
  const fs::path recorder =
      desk.dir().Write("COMMAND.COM", "#!/bin/sh\nprintf '%s\\n' \"$*\" >>tails.txt\nexec '" +
                                          testing_support::BinPath("COMMAND.COM") + "' \"$@\"\n");
  ::chmod(recorder.c_str(), 0755);
  desk.Write("order.txt", Order(c.order));
  const Outcome r = desk.Run("1\norder.txt\n" + c.destination + "\n", c.program);
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  // As the recorder appends, this exact comparison also proves that the interpreter was started
  // once: a second start would add a second line.
  EXPECT_EQ(desk.Read("tails.txt"), c.tail + "\n");
  EXPECT_EQ(r.list, ListFile({kRule, c.list_line, kRule}));
  // This has to stop the test on a mismatch, because the next line dereferences begin(), which an
  // empty map does not allow.
  ASSERT_EQ(r.floppy_a.size(), 1u);
  EXPECT_EQ(r.floppy_a.begin()->first, c.arrives);
}

const TailCase kTails[] = {
    {"the ordinary line",
     "copyorder",
     {"GAME.ZIP", "12"},
     "A:",
     "/c copy N:\\12\\GAME.ZIP A: > USE.TXT",
     "GAME.ZIP",
     "GAME.ZIP             [Dir 12]  is on disk #1"},
    {"the name as stored and the path of directory 96",
     "copyorder",
     {"newgame.zip", "96"},
     "A:",
     "/c copy N:\\UP\\newgame.zip A: > USE.TXT",
     "NEWGAME.ZIP",
     "NEWGAME.ZIP          [Dir 96]  is on disk #1"},
    {"a trailing backslash is removed",
     "copyorder",
     {"GAME.ZIP", "12"},
     "A:\\",
     "/c copy N:\\12\\GAME.ZIP A: > USE.TXT",
     "GAME.ZIP",
     "GAME.ZIP             [Dir 12]  is on disk #1"},
    {"one trailing backslash only is removed",
     "copyorder",
     {"GAME.ZIP", "12"},
     "A:\\\\",
     "/c copy N:\\12\\GAME.ZIP A:\\ > USE.TXT",
     "GAME.ZIP",
     "GAME.ZIP             [Dir 12]  is on disk #1"},
    {"a destination with a blank in double quotes",
     "copyorder",
     {"GAME.ZIP", "12"},
     "A:\\MY ORDER",
     "/c copy N:\\12\\GAME.ZIP \"A:\\MY ORDER\" > USE.TXT",
     "MY ORDER/GAME.ZIP",
     "GAME.ZIP             [Dir 12]  is on disk #1"},
    {"a source with a blank in double quotes",
     "copyspcl",
     {"SPACE.ZIP", "D:\\MY FILES\\"},
     "A:",
     "/c copy \"D:\\MY FILES\\SPACE.ZIP\" A: > USE.TXT",
     "SPACE.ZIP",
     "SPACE.ZIP            [Dir D:\\MY FILES\\]  is on disk #1"},
};
INSTANTIATE_TEST_SUITE_P(CommandTail, CommandTailTest, testing::ValuesIn(kTails),
                         testing_support::CaseName<TailCase>);

// No interpreter in the working directory: the copy cannot arrive, and USE.TXT says why.
TEST(CommandTail, InterpreterThatCannotBeStarted) {
  Desk desk;
  fs::remove(desk.path() / "COMMAND.COM");
  desk.Write("order.txt", Order({"GAME.ZIP", "12"}));
  // QUIT answers the floppy question that returns once the copy has not arrived; the three lines
  // before it are the menu choice, the order file and the destination.
  const Outcome r = desk.Run("1\norder.txt\nA:\nQUIT\n");
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_EQ(Count(r.run.err, "Out of space, enter new disk."), 1u) << r.run.err;
  // Only the opening rule is expected: neither an entry nor the closing rule that a completed
  // order gets.
  EXPECT_EQ(r.list, ListFile({kRule}));
  const std::optional<std::string> use = r.use;
  ASSERT_TRUE(use.has_value());
  EXPECT_EQ(use->rfind("Command.com: cannot start the program: ", 0), 0u) << *use;
  EXPECT_EQ(use->substr(use->size() - 2), "\r\n") << *use;
  // The first line feed being the last byte shows that the message is a single line.
  EXPECT_EQ(use->find('\n'), use->size() - 1) << "one line: " << *use;
  EXPECT_TRUE(r.floppy_a.empty());
}

}  // namespace
}  // namespace copier_test
