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

void DrawTitle(int blanks, bool edition_mark) {
  const console::HeldDisplay whole_screen;
  console::Clear();
  InColor(14);
  dos::DrawBox(6, 10, 17, 70, 'S');
  console::GoTo(1, 4);
  InColor(7);
  console::SetBackground(0);
  InColor(edition_mark ? 9 : 12);
  if (edition_mark) WritePieces(kEditionMark);
  console::Write(std::string(static_cast<std::size_t>(blanks), ' ') + "T");
  InColor(7);
  WritePieces(kTitleRest);
  console::WriteLine("esterman");
  console::LineEnd();
  InColor(9);
  console::SetWindow(12, 8, 68, 15);
  console::Clear();
}

}  // namespace

void DrawTitleScreen(int blanks) { DrawTitle(blanks, false); }

void DrawStartUpTitle() {
  if (kSpecialEdition) {
    DrawTitle(10, true);
  } else {
    DrawTitle(20, false);
  }
}

}  // namespace copier
