#include "console/box_and_cursor.hpp"

#include <array>

#include "base/upper_case.hpp"
#include "console/console.hpp"

namespace console {
namespace {

struct BoxStyle {
  char letter;
  unsigned char top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};

// Code page 437 line and block characters.
constexpr std::array<BoxStyle, 5> kStyles = {{
    {'S', 218, 196, 191, 179, 192, 217},
    {'D', 201, 205, 187, 186, 200, 188},
    {'B', 219, 219, 219, 219, 219, 219},
    {'M', 218, 219, 191, 179, 192, 217},
    {'C', 218, 196, 191, 219, 192, 217},
}};

}  // namespace

void CursorOff(console::Console& screen) { screen.SetCursor(console::Cursor::kHidden); }
void CursorOn(console::Console& screen) { screen.SetCursor(console::Cursor::kUnderline); }

void DrawBox(console::Console& screen, std::uint16_t top, std::uint16_t left, std::uint16_t bottom,
             std::uint16_t right, char style) {
  if (top == 0 || left == 0) return;
  // A right column or bottom row of 0 would run an edge through all 65535 columns or rows:
  // nothing is drawn for it either.
  if (right == 0 || bottom == 0) return;
  const char letter = base::UpStr(std::string_view(&style, 1))[0];
  const BoxStyle* chosen = nullptr;
  for (const BoxStyle& s : kStyles) {
    if (s.letter == letter) chosen = &s;
  }
  // Any other letter still moves the cursor to every place, drawing nothing.
  const auto put = [chosen, &screen](unsigned char BoxStyle::*part) {
    if (chosen != nullptr) screen.Write(static_cast<char>(chosen->*part));
  };
  // 16-bit positions: a loop whose first value is past its last does not run.
  const auto inner_first = static_cast<std::uint16_t>(left + 1);
  const auto inner_last = static_cast<std::uint16_t>(right - 1);
  const auto row_first = static_cast<std::uint16_t>(top + 1);
  const auto row_last = static_cast<std::uint16_t>(bottom - 1);

  const console::HeldDisplay whole_box(screen);
  screen.GoTo(left, top);
  put(&BoxStyle::top_left);
  screen.GoTo(inner_first, top);
  for (std::uint32_t column = inner_first; column <= inner_last; ++column)
    put(&BoxStyle::horizontal);
  screen.GoTo(inner_first, bottom);
  for (std::uint32_t column = inner_first; column <= inner_last; ++column)
    put(&BoxStyle::horizontal);
  screen.GoTo(right, top);
  put(&BoxStyle::top_right);
  for (std::uint32_t row = row_first; row <= row_last; ++row) {
    screen.GoTo(left, static_cast<int>(row));
    put(&BoxStyle::vertical);
    screen.GoTo(right, static_cast<int>(row));
    put(&BoxStyle::vertical);
  }
  screen.GoTo(left, bottom);
  put(&BoxStyle::bottom_left);
  screen.GoTo(right, bottom);
  put(&BoxStyle::bottom_right);
}

}  // namespace console
