// Standard input and output that are the console's own terminal are the console, as on DOS: a
// text file on the empty name then reads and writes through the console, not the raw
// terminal. The console sits above the files, so it is reached through this interface: the
// console a program makes puts itself in the program's run context (run_context.hpp), and
// takes itself out again when it goes. With no console made, no descriptor is its terminal.
#pragma once

#include <string_view>

#include "base/short_string.hpp"
#include "base/source_place.hpp"

namespace files {

class ConsoleTerminal {
 public:
  // True when `fd` is the console's terminal.
  virtual bool IsConsoleTerminal(int fd) = 0;
  // One line of a file typed at the keyboard; false at the end of the file typed. Only for
  // a descriptor IsConsoleTerminal accepted.
  virtual bool ReadConsoleLine(base::String255& line, base::SourcePlace where) = 0;
  // Text written to a file that is the console.
  virtual void WriteConsoleText(std::string_view text) = 0;

 protected:
  ~ConsoleTerminal() = default;
};

}  // namespace files
