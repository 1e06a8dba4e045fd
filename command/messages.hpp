// How the interpreter says what it did: each line on standard output (the copier sends it to
// "USE.TXT"), whose texts are the board's (interpreter_messages.hpp), read back by the copier.
#pragma once

#include <string_view>

namespace command {

// One line, ended with CR LF, on standard output as it stands when called. A line that cannot
// be written there is told on standard error, and the command goes on.
void Say(std::string_view text, std::string_view more = {});

// Why a command failed, in the host's terms, on a line of standard error after the program's
// name: the operator sees it while standard output goes to a file.
void Explain(std::string_view reason);

}  // namespace command
