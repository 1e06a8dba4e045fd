/*
 * Checks both names before joining any text, the source first, so that when both are bad the
 * source is the one reported. The tail then grows in an ordinary string and is measured whole
 * before it goes into the fixed-size result.
 */
#include "board/copy_command_tail.hpp"

#include <string>

#include "run/program_start.hpp"

namespace board {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

void AppendWord(std::string& tail, std::string_view name) {
  const bool quoted = name.find(' ') != std::string_view::npos;
  if (quoted) tail += '"';
  tail += name;
  if (quoted) tail += '"';
}

}  // namespace

bool IsSafeInCommandLine(std::string_view name) {
  // An empty name is no word at all: the command would copy to the current directory, or
  // take the destination for the source.
  if (name.empty()) return false;
  for (const char c : name) {
    if (IsControl(static_cast<unsigned char>(c))) return false;
    if (c == '"' || c == '<' || c == '>' || c == '|' || c == '*' || c == '?') return false;
  }
  return true;
}

CopyTail BuildCopyTail(std::string_view source, std::string_view destination) {
  CopyTail result;
  if (!IsSafeInCommandLine(source)) {
    result.problem = CopyTailProblem::kUnsafeSource;
    return result;
  }
  if (!IsSafeInCommandLine(destination)) {
    result.problem = CopyTailProblem::kUnsafeDestination;
    return result;
  }
  std::string tail = "/c copy ";
  AppendWord(tail, source);
  tail += ' ';
  AppendWord(tail, destination);
  tail += " > ";
  tail += kCopyOutputFile;
  // The fixed parts take 19 characters, which leaves 107 for both names and their quotes. This
  // test must come before the assignment below, which would cut at 126 without a word.
  if (tail.size() > run::kMaxCommandTail) {
    result.problem = CopyTailProblem::kTooLong;
    return result;
  }
  result.text = tail;
  return result;
}

}  // namespace board
