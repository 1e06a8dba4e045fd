/*
 * Loads the order into a fixed table and shows the messages of a run that is refused. LoadOrder
 * only returns false for an overlong order; the caller then asks ShowLongOrderRefusal for the
 * message, which goes out through ShowRefusal.
 */
#include "order.hpp"

#include "console/box_and_cursor.hpp"
#include "console/console.hpp"
#include "files/text_file.hpp"

namespace checkers {

void StartScreen(console::Console& screen) {
  screen.Clear();
  console::CursorOn(screen);
}

bool LoadOrder(files::RunContext& run, Order& order, std::string_view file_name) {
  order.Clear();
  files::TextFile order_file;
  order_file.Assign(run, file_name);
  order_file.Reset();
  while (!order_file.Eof()) {
    // The test comes before the line is read: even a line that would be dropped refuses.
    if (order.full()) return false;
    const std::string_view line = order_file.ReadLineView();
    // A line of two characters, such as "AB", takes no slot, so short lines between names do not
    // count toward the 100.
    if (line.size() >= kShortestName) order.Add({line, false});
  }
  order_file.Close();
  return true;
}

void ShowRefusal(console::Console& screen, std::initializer_list<std::string_view> message) {
  screen.Clear();
  for (const std::string_view line : message) screen.WriteLine(line);
  // Set after the lines, so it colours only what is written later.
  screen.SetTextColor(7);
}

void ShowLongOrderRefusal(console::Console& screen, Checker checker) {
  // checkspecial's line has a blank at its end.
  const std::string_view split = checker == Checker::kListed
                                     ? "Please split it up into several smaller files and run "
                                     : "Please split it up into several smaller files and run";
  ShowRefusal(screen, {"The input file can not have more than 100 lines.", split,
                       "on each smaller file. Thanks!"});
}

}  // namespace checkers
