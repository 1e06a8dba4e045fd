// The 80 x 25 text screen as the programs see it: cells of a code page 437 byte and its
// colours, the current window, the cursor and the current colours. Pure state: nothing here
// talks to a terminal; the renderer shows what the model holds.
#pragma once

#include <array>
#include <cstdint>

namespace console {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

// A colour value that stands for the terminal's own colour: text keeps it until a program
// sets one.
inline constexpr std::uint8_t kDefaultColor = 16;

struct Attribute {
  std::uint8_t foreground = kDefaultColor;  // 0..15 or kDefaultColor
  std::uint8_t background = kDefaultColor;  // 0..7 or kDefaultColor
  bool blink = false;
  friend bool operator==(const Attribute&, const Attribute&) = default;
};

struct Cell {
  unsigned char character = ' ';
  Attribute attribute;
  // Never written by the program: whatever the terminal showed before is left alone.
  bool untouched = true;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Window {
  int left = 1, top = 1, right = kColumns, bottom = kRows;  // screen coordinates
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
  bool full_width() const { return left == 1 && right == kColumns; }
  friend bool operator==(const Window&, const Window&) = default;
};

enum class CursorShape { kTerminal, kHidden, kUnderline };

class ScreenModel {
 public:
  ScreenModel() { MarkAllDirty(); }

  // 0..15, 16 or more blinking (value mod 16).
  void SetTextColor(int color);
  void SetBackground(int color);
  const Attribute& attribute() const { return attribute_; }

  // Screen coordinates; an impossible window is ignored. The cursor goes to its top-left.
  void SetWindow(int left, int top, int right, int bottom);
  const Window& window() const { return window_; }

  void Clear();
  // Window coordinates; a position outside the window leaves the cursor where it is.
  void GoTo(int column, int row);
  int Column() const { return cursor_column_ - window_.left + 1; }
  int Row() const { return cursor_row_ - window_.top + 1; }
  // The cursor on the whole screen, from 1.
  int ScreenColumn() const { return cursor_column_; }
  int ScreenRow() const { return cursor_row_; }

  // One character at the cursor; the cursor advances, wrapping at the window's right edge
  // and scrolling the window at its bottom. True when it wrapped.
  bool Put(unsigned char c);
  void LineEnd();
  // Moves back one position (to the end of the row above at the left edge) and blanks it.
  void Backspace();

  void SetCursorShape(CursorShape shape) { cursor_shape_ = shape; }
  CursorShape cursor_shape() const { return cursor_shape_; }

  // Screen coordinates from 1.
  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }

  // Forgets every cell: they show whatever the terminal has.
  void MarkAllUntouched();

  // What changed since the renderer last looked: rows to compare, and the scrolls of one
  // full-width window that the terminal can repeat itself.
  struct Changes {
    std::uint32_t dirty_rows = 0;  // bit r-1 for row r
    int scroll_top = 0, scroll_bottom = 0, scroll_count = 0;
    bool scroll_mixed = false;  // scrolls of other regions: compare instead
  };
  const Changes& changes() const { return changes_; }
  void ResetChanges() { changes_ = Changes{}; }
  void MarkAllDirty() { changes_.dirty_rows = (1u << kRows) - 1; }

 private:
  // Rows are kept in a ring: scrolling the whole screen moves where the top row is kept
  // instead of copying every row up.
  int Index(int column, int row) const {
    const int kept = row - 1 + first_row_;
    return (kept < kRows ? kept : kept - kRows) * kColumns + (column - 1);
  }
  void ScrollWindow();
  void BlankRow(int row);  // the window's part of it, in the current colours
  void MarkDirty(int row) { changes_.dirty_rows |= 1u << (row - 1); }

  std::array<Cell, kColumns * kRows> cells_{};
  int first_row_ = 0;  // where row 1 is kept in cells_
  Window window_{};
  Attribute attribute_{};
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  CursorShape cursor_shape_ = CursorShape::kTerminal;
  Changes changes_{};
};

}  // namespace console
