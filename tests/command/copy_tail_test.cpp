// The copier's command tail, read back by the interpreter's own line parser: the words and the
// redirection it meant, or a refusal for names that would change the command.
#include <gtest/gtest.h>

#include <string>

#include "board/copy_command_tail.hpp"
#include "command_line.hpp"

namespace {

// Checks the builder twice: against the exact text, and by parsing that text with the
// interpreter's own parser. The second shows that both sides agree on quoting, which a comparison
// with a fixed string cannot.
TEST(CopyTail, ReadBackAsOneCopyAndOneRedirection) {
  // Names with a blank are expected in quotes and the others bare. Characters special to a host
  // shell stay as they are, and bytes above 127 pass unchanged.
  const struct {
    const char* what;
    std::string source, destination, tail;
  } cases[] = {
      {"usual", "N:\\12\\GAME.ZIP", "A:", "/c copy N:\\12\\GAME.ZIP A: > USE.TXT"},
      {"directory destination", "N:\\UP\\X", "B:\\ORDER", "/c copy N:\\UP\\X B:\\ORDER > USE.TXT"},
      {"blank in source", "C:\\MY FILES\\GAME.ZIP",
       "A:", "/c copy \"C:\\MY FILES\\GAME.ZIP\" A: > USE.TXT"},
      {"blank in destination", "N:\\1\\A", "/media/my floppy",
       "/c copy N:\\1\\A \"/media/my floppy\" > USE.TXT"},
      {"host characters", "N:\\1\\a&b;$(x)`y'", "A:", "/c copy N:\\1\\a&b;$(x)`y' A: > USE.TXT"},
      {"code page bytes", "N:\\1\\\x82T\xC9", "A:", "/c copy N:\\1\\\x82T\xC9 A: > USE.TXT"},
  };
  for (const auto& c : cases) {
    const board::CopyTail tail = board::BuildCopyTail(c.source, c.destination);
    ASSERT_TRUE(tail.ok()) << c.what;
    EXPECT_EQ(tail.text.view(), c.tail) << c.what;
    command::CommandLine parsed;
    // The parser takes what follows the switch, so the two characters "/c" are dropped and the
    // text begins with the blank before "copy".
    ASSERT_EQ(command::ParseLine(tail.text.view().substr(2), parsed), command::ParseResult::kOk)
        << c.what;
    // The counts are asserted before the entries are looked at, so a wrong count ends the test
    // with the case's label.
    ASSERT_EQ(parsed.word_count, 3u) << c.what;
    EXPECT_EQ(parsed.words[0].view(), "copy") << c.what;
    // The quotes must be gone after parsing: "C:\MY FILES\GAME.ZIP" comes back as one word, equal
    // to the name first given.
    EXPECT_EQ(parsed.words[1].view(), c.source) << c.what;
    EXPECT_EQ(parsed.words[2].view(), c.destination) << c.what;
    ASSERT_EQ(parsed.redirect_count, 1u) << c.what;
    EXPECT_EQ(parsed.redirects[0].kind, command::RedirectKind::kCreate) << c.what;
    EXPECT_EQ(parsed.redirects[0].target.view(), "USE.TXT") << c.what;
  }
}

TEST(CopyTail, NamesThatWouldChangeTheCommandAreRefused) {
  // The NUL is built by count because a literal "\0" converted to a string would end at once and
  // give an empty one.
  const std::string signs[] = {"\"",
                               "<",
                               ">",
                               "|",
                               "*",
                               "?",
                               "\t",
                               "\r",
                               "\n",
                               "\x1b",
                               "\x1f",
                               "\x7f",
                               std::string(1, '\0')};
  for (const std::string& sign : signs) {
    const std::string bad = "X" + sign + "Y";
    // The sign is reported as a number, since control characters would not be readable in the
    // message.
    EXPECT_EQ(board::BuildCopyTail("N:\\1\\" + bad, "A:").problem,
              board::CopyTailProblem::kUnsafeSource)
        << int(sign[0]);
    EXPECT_EQ(board::BuildCopyTail("N:\\1\\GAME.ZIP", bad).problem,
              board::CopyTailProblem::kUnsafeDestination)
        << int(sign[0]);
  }
  // The quote would close a quoted name early and let the rest act as a redirection.
  EXPECT_FALSE(board::IsSafeInCommandLine("A:\" > X"));
  // An empty name would vanish: the copy would go to the current directory, or copy the
  // destination itself.
  EXPECT_EQ(board::BuildCopyTail("", "A:").problem, board::CopyTailProblem::kUnsafeSource);
  EXPECT_EQ(board::BuildCopyTail("N:\\1\\GAME.ZIP", "").problem,
            board::CopyTailProblem::kUnsafeDestination);
  EXPECT_TRUE(board::IsSafeInCommandLine("A:\\ORDER 2"));
  EXPECT_TRUE(board::IsSafeInCommandLine("A:\\ ~\x80\xFF"))
      << "the first printable, the last, 8-bit";
}

TEST(CopyTail, AtMostACommandTail) {
  // "/c copy " + source + " " + destination + " > USE.TXT": 19 characters around the names.
  const std::string source = "N:\\12\\GAME.ZIP";
  // The source has 14 characters, so 126 - 19 - 14 leaves 93 for the destination. Neither name has
  // a blank; quotes would use up two more characters for each name.
  const std::string fits(126 - 19 - source.size(), 'D');
  EXPECT_TRUE(board::BuildCopyTail(source, fits).ok());
  EXPECT_EQ(board::BuildCopyTail(source, fits).text.size(), 126u);
  // One more letter makes 127, which must be refused whole and not shortened, as a shortened line
  // would name another file.
  EXPECT_EQ(board::BuildCopyTail(source, fits + "D").problem, board::CopyTailProblem::kTooLong);
}

}  // namespace
