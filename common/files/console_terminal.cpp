/*
 * Passes console checks, line reads and text writes on to the functions last set; only the check
 * tests for an unset one, so it comes first.
 */
#include "console_terminal.hpp"

namespace dos {
namespace {

ConsoleTerminal console_terminal;

}  // namespace

void SetConsoleTerminal(const ConsoleTerminal& terminal) { console_terminal = terminal; }

bool IsConsoleTerminal(int fd) {
  return console_terminal.is_terminal != nullptr && console_terminal.is_terminal(fd);
}

bool ReadConsoleLine(String255& line, SourcePlace where) {
  return console_terminal.read_line(line, where);
}

void WriteConsoleText(std::string_view text) { console_terminal.write_text(text); }

}  // namespace dos
