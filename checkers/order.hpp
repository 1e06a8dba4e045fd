// The order both checkers check: the kept lines of the order file, a found flag for each, and
// the refusals that end a run before anything is written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "short_string.hpp"

namespace checkers {

// The two checkers share everything but a few texts, their directories and the report file.
enum class Checker { kNumbered, kListed };

inline constexpr std::size_t kMaxOrderLines = 100;

// Lines shorter than this are dropped as they are read.
inline constexpr std::size_t kShortestName = 3;

// Kept order lines 1 to count (index 0 unused), each with its flag: set the first time the
// name is found in any directory, never cleared.
using OrderLines = std::array<dos::String255, kMaxOrderLines + 1>;
using FoundFlags = std::array<bool, kMaxOrderLines + 1>;
struct Order {
  OrderLines line;
  FoundFlags found{};
  std::uint16_t count = 0;
};

// The screen every run starts on: cleared, with the normal cursor.
void StartScreen();

// Reads the order file (the empty name is standard input) and closes it. A line is kept as
// read, cut to 255 characters; lines of fewer than 3 characters are dropped. A line that
// follows 100 kept lines, blank or not, refuses the whole order.
void LoadOrder(Order& order, std::string_view file_name, Checker checker);

// True for a name that stands for one file in the directory it is joined to. A drive, a
// directory separator, "." or ".." would reach files outside the searched directories, so such
// a line is never looked up and always counts as not found.
bool IsPlainName(std::string_view name);

// Ends a run that will not be done: the message on a cleared screen, light grey text, exit
// code 1, so that a batch script does not go on as after a check.
[[noreturn]] void Refuse(std::initializer_list<std::string_view> message);

}  // namespace checkers
