#include "command_line.hpp"

namespace command {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One word from `at`: quoted stretches joined with what stands around them. Stops at a blank
// or a redirection sign outside quotes.
std::size_t ScanWord(std::string_view line, std::size_t at, Word& word) {
  bool quoted = false;
  word.clear();
  for (; at < line.size(); ++at) {
    const char c = line[at];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && (IsBlank(c) || c == '>' || c == '<' || c == '|')) break;
    word.push_back(c);
  }
  return at;
}

}  // namespace

ParseResult ParseLine(std::string_view line, CommandLine& parsed) {
  parsed.word_count = 0;
  parsed.redirect_count = 0;
  if (line.size() > run::kMaxCommandTail) return ParseResult::kTooLong;
  std::size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    if (IsBlank(c)) {
      ++at;
      continue;
    }
    if (c == '|') return ParseResult::kPipe;
    // 126 characters hold at most 63 words or redirections, so the tables cannot fill; the
    // test only keeps them safe.
    if (parsed.word_count == kMaxWords || parsed.redirect_count == kMaxWords)
      return ParseResult::kTooLong;
    if (c == '>' || c == '<') {
      Redirect& redirect = parsed.redirects[parsed.redirect_count];
      redirect.kind = RedirectKind::kInput;
      ++at;
      if (c == '>') {
        redirect.kind = RedirectKind::kCreate;
        if (at < line.size() && line[at] == '>') {
          redirect.kind = RedirectKind::kAppend;
          ++at;
        }
      }
      while (at < line.size() && IsBlank(line[at])) ++at;
      if (at == line.size() || line[at] == '>' || line[at] == '<' || line[at] == '|')
        return ParseResult::kMissingTarget;
      at = ScanWord(line, at, redirect.target);
      if (redirect.target.empty()) return ParseResult::kMissingTarget;
      ++parsed.redirect_count;
      continue;
    }
    at = ScanWord(line, at, parsed.words[parsed.word_count]);
    ++parsed.word_count;
  }
  return ParseResult::kOk;
}

}  // namespace command
