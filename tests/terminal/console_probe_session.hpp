// The console probe started on a pseudo-terminal of the test's own, and the characters a row
// of its screen shows, for the console's terminal tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "terminal_harness.hpp"

namespace console_probe {

using testing_support::TerminalCell;
using testing_support::TerminalOptions;
using testing_support::TerminalSession;

inline TerminalOptions Probe(std::vector<std::string> ops) {
  TerminalOptions options;
  options.program = "console_probe";
  options.args = std::move(ops);
  options.cwd = "/tmp";
  return options;
}

inline std::u32string Chars(const TerminalSession& t, int column, int row, int count) {
  std::u32string s;
  for (int i = 0; i < count; ++i) s += t.Cell(column + i, row).character;
  return s;
}

}  // namespace console_probe
