// What one run of a program holds for the files it opens: the names it resolves (the drive
// map and the directory listings), its standard input (one reader of lines for all who take
// it), and the console, once the program has made one, for the files on the console's
// terminal. Each program makes one in its main and hands it to every text file when the file
// is assigned, and to whatever else resolves a name.
#pragma once

#include "files/console_terminal.hpp"
#include "files/standard_input.hpp"
#include "names/names.hpp"

namespace files {

struct RunContext {
  RunContext() = default;
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  names::Names names;
  StandardInput standard_input;                 // shared by the text files on it and the keyboard
  ConsoleTerminal* console_terminal = nullptr;  // set by the console while it exists
};

}  // namespace files
