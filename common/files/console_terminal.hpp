// Standard input and output that are the console's own terminal are the console, as on DOS: a
// text file on the empty name then reads and writes through the console, not the raw
// terminal. The console sits above the files, so it fills this in when it is made, at
// program start; with no console made, no descriptor is its terminal.
#pragma once

#include <string_view>

#include "short_string.hpp"
#include "source_place.hpp"

namespace dos {

struct ConsoleTerminal {
  // True when `fd` is the console's terminal.
  bool (*is_terminal)(int fd) = nullptr;
  // One line of a file typed at the keyboard; false at the end of the file typed.
  bool (*read_line)(String255& line, SourcePlace where) = nullptr;
  // Text written to a file that is the console.
  void (*write_text)(std::string_view text) = nullptr;
};

void SetConsoleTerminal(const ConsoleTerminal& terminal);

bool IsConsoleTerminal(int fd);
// Only for a descriptor IsConsoleTerminal accepted.
bool ReadConsoleLine(String255& line, SourcePlace where);
void WriteConsoleText(std::string_view text);

}  // namespace dos
