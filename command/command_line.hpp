// Splitting a command line into words and redirections.
//
// Words are separated by blanks and tabs outside double quotes; a double quote starts or ends
// a quoted stretch, which may hold blanks, and is itself dropped (a quote left open runs to
// the end of the line). Outside quotes ">" sends standard output to a file, created or
// replaced, ">>" appends to it, and "<" reads standard input from one; the target is the next
// word, right after the sign or after blanks. "|" outside quotes is refused: no other program
// is ever started. Nothing else is special.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/short_string.hpp"
#include "run/program_start.hpp"

namespace command {

using Word = base::ShortString<run::kMaxCommandTail>;

// A line of 126 characters holds at most 63 words or redirections.
inline constexpr std::size_t kMaxWords = 64;

enum class RedirectKind { kInput, kCreate, kAppend };

struct Redirect {
  RedirectKind kind = RedirectKind::kCreate;
  Word target;
};

enum class ParseResult { kOk, kMissingTarget, kPipe, kTooLong };

struct CommandLine {
  std::array<Word, kMaxWords> words;
  std::size_t word_count = 0;
  std::array<Redirect, kMaxWords> redirects;
  std::size_t redirect_count = 0;
};

ParseResult ParseLine(std::string_view line, CommandLine& parsed);

}  // namespace command
