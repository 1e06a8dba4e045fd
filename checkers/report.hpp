// The not-found report: one dated block per run appended to the checker's running log, and
// the closing screen that lists the missing names.
#pragma once

#include <string_view>

#include "base/short_string.hpp"
#include "board/missing_drive.hpp"
#include "order.hpp"
#include "run/dos_system.hpp"

namespace checkers {

// The report file of each checker, in the current directory.
inline constexpr std::string_view kNumberedReport = "findfil.not";
inline constexpr std::string_view kListedReport = "findspc.not";

// The date as the block's second line shows it: "MM - DD - YYYY", month and day in two digits.
base::ShortString<16> DateLine(const run::Date& date);

// Writes the block for this run (`args` 1 and 2 in its quoted line) and the closing screen.
// checkorder clears the screen after the report is closed, checkspecial before it is opened.
// The closing screen tells the `notes` of missing drives again.
void WriteNotFoundReport(console::Console& screen, files::RunContext& run, const Order& order,
                         const run::Date& date, Checker checker, const run::Arguments& args,
                         const board::MissingDriveNotes& notes);

}  // namespace checkers
