// The order both checkers check: the kept lines of the order file, a found flag for each, and
// the refusals that end a run before anything is written.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "base/counted_table.hpp"
#include "base/short_string.hpp"
#include "console/console.hpp"
#include "files/run_context.hpp"

namespace checkers {

// The two checkers share everything but a few texts, their directories and the report file.
enum class Checker { kNumbered, kListed };

inline constexpr std::size_t kMaxOrderLines = 100;

// Lines shorter than this are dropped as they are read.
inline constexpr std::size_t kShortestName = 3;

// A kept order line and its found flag: set the first time the name is found in any
// directory, never cleared.
struct OrderLine {
  base::String255 name;
  bool found = false;
};
// Kept order lines 1 to count, in file order.
using Order = base::CountedTable<OrderLine, kMaxOrderLines>;

// The screen every run starts on: cleared, with the normal cursor.
void StartScreen(console::Console& screen);

// Reads the order file (the empty name is standard input) and closes it. A line is kept as
// read, cut to 255 characters; lines of fewer than 3 characters are dropped. False when a line
// follows 100 kept lines, blank or not: the whole order is refused.
bool LoadOrder(files::RunContext& run, Order& order, std::string_view file_name);

// The message of a run that will not be done, on a cleared screen, then light grey text; the
// caller ends the run with exit code 1, so that a batch script does not go on as after a check.
void ShowRefusal(console::Console& screen, std::initializer_list<std::string_view> message);
void ShowLongOrderRefusal(console::Console& screen, Checker checker);

}  // namespace checkers
