#include "terminal_answers.hpp"

#include <gtest/gtest.h>

namespace fat_testing {
namespace {

// Types `answer` after `question` on `row`, and Enter once it is echoed there.
bool TypeAnswer(testing_support::TerminalSession& t, int row, const std::string& question,
                const std::string& answer) {
  t.Type(answer);
  if (!t.WaitUntil(
          [&] { return t.RowText(row).find(question + " " + answer) != std::string::npos; })) {
    ADD_FAILURE() << "no echo of " << answer << "\n" << t.ScreenText();
    return false;
  }
  t.Type("\r");
  return true;
}

}  // namespace

// Types `answer` once `question` stands at the cursor, and Enter once it is echoed.
bool Answer(testing_support::TerminalSession& t, const std::string& question,
            const std::string& answer) {
  const auto row_text = [&] { return t.RowText(t.CursorRow()); };
  if (!t.WaitUntil([&] { return row_text().find(question) != std::string::npos; })) {
    ADD_FAILURE() << "no \"" << question << "\"\n" << t.ScreenText();
    return false;
  }
  const int row = t.CursorRow();
  if (!TypeAnswer(t, row, question, answer)) return false;
  return t.WaitUntil([&] {
    return t.RowText(row).find(question + " " + answer) == std::string::npos ||
           t.CursorRow() != row;
  });
}

// The floppy question with its first line; `meanwhile` is done while it waits.
bool AnswerFloppy(testing_support::TerminalSession& t, const std::string& first_line,
                  const std::string& answer, const std::function<void()>& meanwhile) {
  const std::string question = "Enter Drive&Path to copy to:";
  if (!t.WaitUntil([&] {
        return t.RowText(t.CursorRow()).find(question) != std::string::npos &&
               t.ScreenText().find(first_line) != std::string::npos;
      })) {
    ADD_FAILURE() << "no floppy question \"" << first_line << "\"\n" << t.ScreenText();
    return false;
  }
  if (meanwhile) meanwhile();
  const int row = t.CursorRow();
  if (!TypeAnswer(t, row, question, answer)) return false;
  // Taken once the screen has moved on: the next question is the same words again.
  return t.WaitUntil(
      [&] { return t.RowText(row).find(question + " " + answer) == std::string::npos; });
}

}  // namespace fat_testing
