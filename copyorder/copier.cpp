/*
 * Keeps the colour flag and path table at file scope; the flag decides whether InColor, and
 * WritePieces through it, changes the text colour.
 */
#include "copier.hpp"

#include "console/console.hpp"

namespace copier {
namespace {

bool color_mode = true;
CopierDirPaths dir_paths;

}  // namespace

bool ColorMode() { return color_mode; }
void SetColorMode(bool color) { color_mode = color; }

void InColor(console::Console& screen, int color) {
  if (color_mode) screen.SetTextColor(color);
}

void Always(console::Console& screen, int color) { screen.SetTextColor(color); }

// A piece shows in the colour left before it: with the flag set, "Drive" after {"Enter ",
// kLightRed} is light red.
void WritePieces(console::Console& screen, std::span<const Piece> pieces) {
  for (const Piece& piece : pieces) {
    screen.Write(piece.text);
    if (piece.change == Change::kAlways) {
      Always(screen, piece.color_after);
    } else if (piece.change == Change::kInColor) {
      InColor(screen, piece.color_after);
    }
  }
}

// A reference, so changes made through it last.
CopierDirPaths& DirPaths() { return dir_paths; }

}  // namespace copier
