#include "title_screen.hpp"

#include <string>
#include <string_view>

#include "console/box_and_cursor.hpp"
#include "console/console.hpp"
#include "copier.hpp"
#include "edition.hpp"

namespace copier {
namespace {

// After the blanks and the "T": "Tarn Lofter  Vr 1.0  by Arlo Kesterman", the initials in
// light red, "Vr 1.0" light cyan, "by" white, the rest light grey.
constexpr Piece kTitleRest[] = {
    {"arn ", color::kLightRed},  {"L", color::kLightGray},  {"ofter  ", color::kLightCyan},
    {"Vr 1.0  ", color::kWhite}, {"by ", color::kLightRed}, {"A", color::kLightGray},
    {"rlo ", color::kLightRed},  {"K", color::kLightGray},
};

// The special edition's mark: " (" light blue, "Spcl Vr)" white.
constexpr Piece kEditionMark[] = {
    {" (", color::kWhite}, {"Spcl Vr", color::kWhite}, {")", color::kLightRed}};

void DrawTitle(console::Console& screen, int blanks, bool edition_mark) {
  const console::HeldDisplay whole_screen(screen);
  screen.Clear();
  InColor(screen, color::kYellow);
  console::DrawBox(screen, 6, 10, 17, 70, 'S');
  screen.GoTo(1, 4);
  InColor(screen, color::kLightGray);
  screen.SetBackground(color::kBlack);
  InColor(screen, edition_mark ? color::kLightBlue : color::kLightRed);
  if (edition_mark) WritePieces(screen, kEditionMark);
  screen.Write(std::string(static_cast<std::size_t>(blanks), ' ') + "T");
  InColor(screen, color::kLightGray);
  WritePieces(screen, kTitleRest);
  screen.WriteLine("esterman");
  screen.LineEnd();
  InColor(screen, color::kLightBlue);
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
