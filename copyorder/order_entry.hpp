// Taking the whole order into memory, from an order file or from the keyboard, before anything
// is copied. All text goes to the work window.
#pragma once

#include "order_table.hpp"
#include "start_up.hpp"

namespace copier {

enum class EntryResult { kTaken, kTooLarge };

// Fills `order` (entry 1 the leading marker) the way the menu answer chose. kTooLarge when
// more entries come than the table holds; nothing has been written then.
EntryResult TakeOrder(console::Console& screen, files::RunContext& run, OrderSource source,
                      OrderTable& order);

// Order file: "File name: " until an existing file is named (the empty name is standard
// input); then name lines, each but a marker followed by its number line (the path line in
// the special edition), each entry echoed on three lines.
EntryResult TakeOrderFromFile(console::Console& screen, files::RunContext& run, OrderTable& order);
// Keyboard: names until "DONE" in capitals, each asked for its directory and echoed.
EntryResult TakeOrderFromKeyboard(console::Console& screen, OrderTable& order);

// The refusal of an order larger than the table, in the work window; the cursor then stands
// at the top left of the screen.
void ShowOrderTooLarge(console::Console& screen);

}  // namespace copier
