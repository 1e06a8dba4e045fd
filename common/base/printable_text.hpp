// Text bound for a terminal that may hold bytes from files or typed names.
//
// Printable ASCII and well-formed UTF-8 of printable characters pass as they are; every other
// byte is shown as "\xHH": C0 controls, DEL, C1 controls (raw bytes 0x80 to 0x9F and U+0080 to
// U+009F in UTF-8), invalid UTF-8 (stray or missing continuation bytes, overlong forms,
// surrogates, code points past U+10FFFF), and the invisible characters that move or reorder
// what a line shows (line and paragraph separators, direction marks, embeddings and isolates).
// So a message that carries a name stays one line that shows what the name holds.
#pragma once

#include <string>
#include <string_view>

namespace base {

std::string PrintableText(std::string_view bytes);

}  // namespace base
