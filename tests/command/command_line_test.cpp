/*
 * Runs command::ParseLine over a table of command lines and compares what it gives with what each
 * row expects. A row holds the line, the result and, for a line that parses, the words and
 * redirections with their quotes taken off. The one test body runs once for each row: it checks
 * the result first and looks at the parsed contents only when that is kOk.
 */
#include "command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using command::ParseResult;
using command::RedirectKind;

struct ParseCase {
  // Also the suffix of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  std::string line;
  ParseResult result;
  // Compared only for kOk; rows that expect another result leave this and the redirections empty.
  std::vector<std::string> words;
  std::vector<std::pair<RedirectKind, std::string>> redirects;
};
// GoogleTest finds this by argument-dependent lookup and shows the row's name where it would
// otherwise print the parameter's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

const ParseCase kCases[] = {
    {"plain", "copy N:\\12\\GAME.ZIP A:", ParseResult::kOk, {"copy", "N:\\12\\GAME.ZIP", "A:"}, {}},
    {"blanks_and_tabs", "  copy\t a   b  ", ParseResult::kOk, {"copy", "a", "b"}, {}},
    {"create",
     "copy a b > USE.TXT",
     ParseResult::kOk,
     {"copy", "a", "b"},
     {{RedirectKind::kCreate, "USE.TXT"}}},
    {"append_glued",
     "copy a b>>log.txt",
     ParseResult::kOk,
     {"copy", "a", "b"},
     {{RedirectKind::kAppend, "log.txt"}}},
    {"input_and_output",
     "<in.txt copy a b >out",
     ParseResult::kOk,
     {"copy", "a", "b"},
     {{RedirectKind::kInput, "in.txt"}, {RedirectKind::kCreate, "out"}}},
    {"quoted_blank",
     "copy \"my game.zip\" A:",
     ParseResult::kOk,
     {"copy", "my game.zip", "A:"},
     {}},
    {"quoted_signs", "copy \"a>b<c|d\" e", ParseResult::kOk, {"copy", "a>b<c|d", "e"}, {}},
    {"quote_inside_word", "copy a\"b c\"d e", ParseResult::kOk, {"copy", "ab cd", "e"}, {}},
    {"quoted_target",
     "copy a b > \"u s e.txt\"",
     ParseResult::kOk,
     {"copy", "a", "b"},
     {{RedirectKind::kCreate, "u s e.txt"}}},
    {"open_quote_runs_to_end", "copy \"a b", ParseResult::kOk, {"copy", "a b"}, {}},
    {"empty_quotes_are_a_word", "copy \"\" b", ParseResult::kOk, {"copy", "", "b"}, {}},
    {"empty_line", "   ", ParseResult::kOk, {}, {}},
    {"target_missing_at_end", "copy a b >", ParseResult::kMissingTarget, {}, {}},
    {"target_missing_before_sign", "copy a b > < x", ParseResult::kMissingTarget, {}, {}},
    {"target_empty_quotes", "copy a b > \"\"", ParseResult::kMissingTarget, {}, {}},
    {"pipe", "copy a b | del a", ParseResult::kPipe, {}, {}},
    {"longest", std::string(126, 'x'), ParseResult::kOk, {std::string(126, 'x')}, {}},
    {"too_long", std::string(127, 'x'), ParseResult::kTooLong, {}, {}},
    {"many_words",
     [] {
       std::string line;
       // 63 times two characters is 126, the longest line the table expects to parse. 64
       // one-letter words would need at least 127 characters with their blanks, so no line that
       // parses can hold more words.
       for (int i = 0; i < 63; ++i) line += "a ";
       return line;
     }(),
     ParseResult::kOk,
     std::vector<std::string>(63, "a"),
     {}},
};

class ParseLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseLineTest, SplitsWordsAndRedirections) {
  const ParseCase& c = GetParam();
  command::CommandLine parsed;
  ASSERT_EQ(command::ParseLine(c.line, parsed), c.result);
  if (c.result != ParseResult::kOk) return;
  std::vector<std::string> words;
  for (std::size_t i = 0; i < parsed.word_count; ++i) words.push_back(parsed.words[i].str());
  EXPECT_EQ(words, c.words);
  std::vector<std::pair<RedirectKind, std::string>> redirects;
  // Order counts: "<in.txt copy a b >out" must give the input first, then the output, as they
  // stand in the line.
  for (std::size_t i = 0; i < parsed.redirect_count; ++i)
    redirects.emplace_back(parsed.redirects[i].kind, parsed.redirects[i].target.str());
  EXPECT_EQ(redirects, c.redirects);
}

INSTANTIATE_TEST_SUITE_P(Lines, ParseLineTest, testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
