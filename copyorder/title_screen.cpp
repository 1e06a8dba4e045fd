#include "title_screen.hpp"

#include <string>
#include <string_view>

#include "box_and_cursor.hpp"
#include "console.hpp"
#include "copier.hpp"
#include "edition.hpp"

namespace copier {
namespace {

// After the blanks and the "T": "Tarn Lofter  Vr 1.0  by Arlo Kesterman", the initials in
// light red, "Vr 1.0" light cyan, "by" white, the rest light grey.
constexpr Piece kTitleRest[] = {
    {"arn ", 12}, {"L", 7}, {"ofter  ", 11}, {"Vr 1.0  ", 15}, {"by ", 12},
    {"A", 7},     {"rlo ", 12}, {"K", 7},
};

// The special edition's mark: " (" light blue, "Spcl Vr)" white.
constexpr Piece kEditionMark[] = {{" (", 15}, {"Spcl Vr", 15}, {")", 12}};

void DrawTitle(console::Console& screen, int blanks, bool edition_mark) {
  const console::HeldDisplay whole_screen(screen);
  screen.Clear();
  InColor(screen, 14);
  dos::DrawBox(screen, 6, 10, 17, 70, 'S');
  screen.GoTo(1, 4);
  InColor(screen, 7);
  screen.SetBackground(0);
  InColor(screen, edition_mark ? 9 : 12);
  if (edition_mark) WritePieces(screen, kEditionMark);
  screen.Write(std::string(static_cast<std::size_t>(blanks), ' ') + "T");
  InColor(screen, 7);
  WritePieces(screen, kTitleRest);
  screen.WriteLine("esterman");
  screen.LineEnd();
  InColor(screen, 9);
  screen.SetWindow(12, 8, 68, 15);
  screen.Clear();
}

}  // namespace

void DrawTitleScreen(console::Console& screen, int blanks) { DrawTitle(screen, blanks, false); }

void DrawStartUpTitle(console::Console& screen) {
  if (kSpecialEdition) {
    DrawTitle(screen, 10, true);
  } else {
    DrawTitle(screen, 20, false);
  }
}

}  // namespace copier
