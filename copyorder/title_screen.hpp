// The copier's framed title screen: the title line on row 4, the single-line box from column
// 10 to 70 and row 6 to 17, and the work window inside it (columns 12 to 68, rows 8 to 15),
// which is the current window afterwards.
#pragma once

#include "console/console.hpp"

namespace copier {

// Drawn on the full screen (the current window must be the whole screen). `blanks` go ahead
// of the title: 20 at start-up, 19 on a redraw for a new floppy.
void DrawTitleScreen(console::Console& screen, int blanks);

// The start-up title: DrawTitleScreen with 20 blanks, or in the special edition the same with
// the edition mark in front.
void DrawStartUpTitle(console::Console& screen);

}  // namespace copier
