/*
 * Applies text and cursor moves to the cells and notes the changed rows for the renderer. The
 * cursor is kept in screen coordinates inside the window; Put and LineEnd scroll only from the
 * window's bottom row. Dirty rows and scroll counts gather until ResetChanges, so a scroll must
 * also move the marks already made.
 */
#include "console/screen_model.hpp"

#include <algorithm>
#include <cstring>

namespace console {

void ScreenModel::SetTextColor(int color) {
  // The second modulo brings negative values into range: -1 stays -1 after the first, then becomes
  // 15.
  attribute_.foreground = static_cast<std::uint8_t>(((color % 16) + 16) % 16);
  attribute_.blink = color >= 16;
}

void ScreenModel::SetBackground(int color) {
  attribute_.background = static_cast<std::uint8_t>(color & 7);
}

void ScreenModel::SetWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kColumns || bottom > kRows || left > right || top > bottom)
    return;
  window_ = {left, top, right, bottom};
  cursor_column_ = left;
  cursor_row_ = top;
}

void ScreenModel::Clear() {
  const Cell blank{' ', attribute_, false};
  for (int row = window_.top; row <= window_.bottom; ++row) {
    std::fill_n(cells_.begin() + Index(window_.left, row), window_.width(), blank);
    MarkDirty(row);
  }
  cursor_column_ = window_.left;
  cursor_row_ = window_.top;
}

void ScreenModel::GoTo(int column, int row) {
  if (column < 1 || row < 1 || column > window_.width() || row > window_.height()) return;
  cursor_column_ = window_.left + column - 1;
  cursor_row_ = window_.top + row - 1;
}

bool ScreenModel::Put(unsigned char c) {
  cells_[Index(cursor_column_, cursor_row_)] = {c, attribute_, false};
  MarkDirty(cursor_row_);
  // The wrap comes with the character that fills the last column, so filling the bottom row
  // scrolls at once.
  if (++cursor_column_ <= window_.right) return false;
  LineEnd();
  return true;
}

void ScreenModel::LineEnd() {
  cursor_column_ = window_.left;
  if (cursor_row_ < window_.bottom) {
    ++cursor_row_;
  } else {
    ScrollWindow();
  }
}

void ScreenModel::Backspace() {
  if (cursor_column_ > window_.left) {
    --cursor_column_;
  } else if (cursor_row_ > window_.top) {
    --cursor_row_;
    cursor_column_ = window_.right;
  } else {
    return;
  }
  cells_[Index(cursor_column_, cursor_row_)] = {' ', attribute_, false};
  MarkDirty(cursor_row_);
}

void ScreenModel::MarkAllUntouched() {
  cells_.fill(Cell{});
  MarkAllDirty();
}

void ScreenModel::BlankRow(int row) {
  // One blank cell, then copies of what is blank so far: a few copies instead of a store of
  // every field of every cell.
  Cell* const at = &cells_[static_cast<std::size_t>(Index(window_.left, row))];
  const auto width = static_cast<std::size_t>(window_.width());
  at[0] = {' ', attribute_, false};
  // At width 80 the copies are 1, 2, 4 up to 64 cells, with 16 last; none overlaps its source.
  for (std::size_t done = 1; done < width; done *= 2)
    std::memcpy(at + done, at, std::min(done, width - done) * sizeof(Cell));
}

void ScreenModel::ScrollWindow() {
  if (window_.full_width() && window_.top == 1 && window_.bottom == kRows) {
    first_row_ = first_row_ + 1 < kRows ? first_row_ + 1 : 0;  // the old top row is the new bottom
  } else {
    // Going down from the top, each row is read before it is overwritten.
    for (int row = window_.top; row < window_.bottom; ++row) {
      std::copy_n(cells_.begin() + Index(window_.left, row + 1), window_.width(),
                  cells_.begin() + Index(window_.left, row));
    }
  }
  // Index already uses the moved first_row_ here, so a full-screen scroll blanks the old top row.
  BlankRow(window_.bottom);
  Changes& c = changes_;
  if (window_.full_width() && c.scroll_count == 0 && !c.scroll_mixed) {
    c.scroll_top = window_.top;
    c.scroll_bottom = window_.bottom;
  }
  if (window_.full_width() && !c.scroll_mixed && c.scroll_top == window_.top &&
      c.scroll_bottom == window_.bottom) {
    // Rows changed before the scroll move up with it; the bottom row is new.
    const std::uint32_t region = ((1u << window_.bottom) - 1) & ~((1u << (window_.top - 1)) - 1);
    // For rows 2 to 5 the region is bits 1 to 4: a mark on row 3 moves to row 2, one on row 2
    // drops out, and row 5 is marked.
    c.dirty_rows = (c.dirty_rows & ~region) | (((c.dirty_rows & region) >> 1) & region) |
                   (1u << (window_.bottom - 1));
    ++c.scroll_count;
  } else {
    // Stays set until ResetChanges, so later scrolls are not counted either.
    c.scroll_mixed = true;
    for (int row = window_.top; row <= window_.bottom; ++row) MarkDirty(row);
  }
}

}  // namespace console
