// What the whole copier run shares: the colour flag and its two kinds of colour change, the
// coloured pieces the screens are written in, and the table of directory paths loaded at start.
#pragma once

#include <span>
#include <string_view>

#include "board/dir_list.hpp"
#include "console/colors.hpp"
#include "console/console.hpp"

namespace copier {

// The colours by name, as the screens' pieces and changes give them.
namespace color = console::color;

// True unless argument 1 starts with "MONO" in any letter case; kept to the end of the run.
bool ColorMode();
void SetColorMode(bool color);

// "In colour": the text colour changes only when the colour flag is set.
void InColor(console::Console& screen, int color);
// "Always": the text colour changes whatever the flag.
void Always(console::Console& screen, int color);

enum class Change { kInColor, kAlways, kNone };

// A piece of text and the colour change made after it.
struct Piece {
  std::string_view text;
  int color_after;
  Change change = Change::kInColor;
};

void WritePieces(console::Console& screen, std::span<const Piece> pieces);

// Directory paths of at most 10 characters: directories 1 to 110 from "DIRLIST." (the
// standard edition; the special edition has none).
using CopierDirPaths = board::DirPathTable<10>;
CopierDirPaths& DirPaths();

}  // namespace copier
