// The text cursor and framed boxes, drawn through the console.
#pragma once

#include <cstdint>

#include "console/console.hpp"

namespace console {

// Hides the text cursor / shows the normal underline cursor.
void CursorOff(console::Console& screen);
void CursorOn(console::Console& screen);

// A framed box through the console, positions relative to the current window; the style
// letter (either case) picks S single, D double, B solid, M and C mixed; any other letter
// moves the cursor without drawing. A top row or left column of 0 draws nothing.
void DrawBox(console::Console& screen, std::uint16_t top, std::uint16_t left, std::uint16_t bottom,
             std::uint16_t right, char style);

}  // namespace console
