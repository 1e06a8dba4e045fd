#include "copier.hpp"

#include "console.hpp"

namespace copier {
namespace {

bool color_mode = true;
CopierDirPaths dir_paths;

}  // namespace

bool ColorMode() { return color_mode; }
void SetColorMode(bool color) { color_mode = color; }

void InColor(int color) {
  if (color_mode) console::SetTextColor(color);
}

void Always(int color) { console::SetTextColor(color); }

void WritePieces(std::span<const Piece> pieces) {
  for (const Piece& piece : pieces) {
    console::Write(piece.text);
    if (piece.change == Change::kAlways) {
      Always(piece.color_after);
    } else if (piece.change == Change::kInColor) {
      InColor(piece.color_after);
    }
  }
}

CopierDirPaths& DirPaths() { return dir_paths; }

}  // namespace copier
