// Answering the copier's questions on its pseudo-terminal, each only once it is up, so that a
// test can act between two of them (put another image in the drive) at a known moment.
#pragma once

#include <functional>
#include <string>

#include "terminal_harness.hpp"

namespace fat_testing {

// Types `answer` once `question` stands on the cursor's row, and Enter once it is echoed;
// false, with the screen in the failure, when the question never came.
bool Answer(testing_support::TerminalSession& t, const std::string& question,
            const std::string& answer);

// The floppy question with `first_line` above it ("Please enter a new disk." or "Out of space,
// enter new disk."); `meanwhile` is done while it waits, before the answer is typed. Taken
// once the screen has moved on, since the next question may be the very same words.
bool AnswerFloppy(testing_support::TerminalSession& t, const std::string& first_line,
                  const std::string& answer, const std::function<void()>& meanwhile = {});

}  // namespace fat_testing
