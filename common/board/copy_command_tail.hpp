// The command tail that has the command interpreter copy one file:
// "/c copy SOURCE DESTINATION > USE.TXT".
//
// Only the two names come from outside (an order line, a directory path, a typed
// destination), and neither may change what the command does: a name with a blank is passed
// in double quotes, and a name holding a double quote, a redirection or pipe sign, a wildcard
// or a control character is refused, since the interpreter would read it as more than a name.
// A tail longer than a command tail can be (126 characters) is refused too: cut, it would lose
// its redirection or copy somewhere else.
#pragma once

#include <string_view>

#include "base/short_string.hpp"

namespace board {

inline constexpr std::string_view kCopyOutputFile = "USE.TXT";

// True when `name` can stand as one word of the command line (quoted if it holds a blank);
// never for the empty name, which would vanish from the line.
bool IsSafeInCommandLine(std::string_view name);

enum class CopyTailProblem { kNone, kUnsafeSource, kUnsafeDestination, kTooLong };

struct CopyTail {
  CopyTailProblem problem = CopyTailProblem::kNone;
  base::ShortString<126> text;  // the tail when there is no problem
  bool ok() const { return problem == CopyTailProblem::kNone; }
};

CopyTail BuildCopyTail(std::string_view source, std::string_view destination);

}  // namespace board
