#include "console/terminal_renderer.hpp"

#include <algorithm>
#include <charconv>

#include "base/cp437.hpp"

namespace console {
namespace {

// DOS colour order (blue first) to ANSI (red first).
constexpr int kAnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int value) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// With eight colours a light one is its dark one in bold (see Bold).
int ForegroundCode(std::uint8_t color, ColorSupport colors) {
  if (color == kDefaultColor) return 39;
  if (color < 8) return 30 + kAnsiOrder[color];
  return (colors == ColorSupport::kSixteen ? 90 : 30) + kAnsiOrder[color - 8];
}

bool Bold(const Attribute& a, ColorSupport colors) {
  return colors == ColorSupport::kEight && a.foreground != kDefaultColor && a.foreground >= 8;
}

int BackgroundCode(std::uint8_t color) {
  return color == kDefaultColor ? 49 : 40 + kAnsiOrder[color & 7];
}

}  // namespace

std::string TerminalRestore(const TerminalCapabilities& caps) {
  std::string restore;
  if (caps.attributes()) restore += kAttributesRestore;
  if (caps.cursor_visibility) restore += kCursorRestore;
  return restore;
}

std::string_view Glyph(unsigned char c, bool unicode) {
  return unicode ? base::Cp437Glyph(c) : base::Cp437AsciiGlyph(c);
}

Attribute TerminalRenderer::Displayable(const Attribute& attribute) const {
  Attribute shown = attribute;
  if (caps_.colors == ColorSupport::kNone) shown.foreground = shown.background = kDefaultColor;
  if (!caps_.blink) shown.blink = false;
  return shown;
}

void TerminalRenderer::SetSize(int columns, int rows) {
  columns_ = columns > 0 ? columns : kColumns;
  rows_ = rows > 0 ? rows : kRows;
}

void TerminalRenderer::Invalidate() {
  for (Shown& s : shown_) s.known = false;
  nothing_known_ = true;
  cursor_column_ = cursor_row_ = 0;
  pen_known_ = false;
}

void TerminalRenderer::EraseTerminal(std::string& out) {
  if (!caps_.erase_display) return;
  SetAttribute(Attribute{}, out);
  out += "\x1b[2J";
  const Cell erased{' ', Attribute{}, false};
  for (Shown& s : shown_) s = {erased, true};
}

void TerminalRenderer::ForgetModes() {
  pen_ = Attribute{};
  pen_known_ = true;  // the restore left the terminal's own colours
  cursor_column_ = cursor_row_ = 0;
  shape_ = CursorShape::kTerminal;
}

void TerminalRenderer::MoveTo(int column, int row, std::string& out) {
  if (column == cursor_column_ && row == cursor_row_) return;
  // The shortest of the moves from a known place: along the row, or straight down.
  const auto relative = [&](int distance, char final) {
    out += "\x1b[";
    if (distance > 1) AppendNumber(out, distance);
    out += final;
  };
  if (cursor_column_ != 0 && row == cursor_row_ && (column == 1 || caps_.relative_moves)) {
    if (column == 1) {
      out += '\r';
    } else if (column > cursor_column_) {
      relative(column - cursor_column_, 'C');
    } else {
      relative(cursor_column_ - column, 'D');
    }
    cursor_column_ = column;
    return;
  }
  if (caps_.relative_moves && cursor_column_ != 0 && column == cursor_column_ &&
      row > cursor_row_) {
    relative(row - cursor_row_, 'B');
    cursor_row_ = row;
    return;
  }
  out += "\x1b[";
  AppendNumber(out, row);
  if (column != 1) {
    out += ';';
    AppendNumber(out, column);
  }
  out += 'H';
  cursor_column_ = column;
  cursor_row_ = row;
}

void TerminalRenderer::SetAttribute(const Attribute& wanted, std::string& out) {
  const Attribute a = Displayable(wanted);
  if (pen_known_ && a == pen_) return;
  const ColorSupport colors = caps_.colors;
  std::string params;
  const auto param = [&](int code) {
    if (!params.empty()) params += ';';
    AppendNumber(params, code);
  };
  if (!caps_.attributes()) {
    // Nothing to send: the terminal shows its own colours throughout.
  } else if (!pen_known_) {
    param(0);
    if (a.foreground != kDefaultColor) param(ForegroundCode(a.foreground, colors));
    if (Bold(a, colors)) param(1);
    if (a.background != kDefaultColor) param(BackgroundCode(a.background));
    if (a.blink) param(5);
  } else {
    if (ForegroundCode(a.foreground, colors) != ForegroundCode(pen_.foreground, colors))
      param(ForegroundCode(a.foreground, colors));
    if (Bold(a, colors) != Bold(pen_, colors)) param(Bold(a, colors) ? 1 : 22);
    if (a.background != pen_.background) param(BackgroundCode(a.background));
    if (a.blink != pen_.blink) param(a.blink ? 5 : 25);
  }
  if (!params.empty()) {
    out += "\x1b[";
    out += params;
    out += 'm';
  }
  pen_ = a;
  pen_known_ = true;
}

void TerminalRenderer::ShowCursorShape(CursorShape shape, std::string& out) {
  if (shape == shape_) return;
  if (shape == CursorShape::kHidden) {
    if (caps_.cursor_visibility) out += "\x1b[?25l";
  } else if (shape == CursorShape::kUnderline) {
    if (caps_.cursor_shape) {
      out += "\x1b[3 q";  // blinking underline, as the text-mode cursor
      cursor_shape_changed_ = true;
    }
    if (caps_.cursor_visibility) out += kCursorRestore;
  }
  shape_ = shape;
}

// The terminal scrolls the rows itself when the window spans the screen's full width, so a
// line end at the bottom costs a few bytes instead of a repaint of the window. On a wider
// terminal only the screen's 80 columns may move: that takes left and right margins, and
// without them the rows are compared and drawn again. False when the terminal did not scroll.
bool TerminalRenderer::Scroll(const ScreenModel::Changes& changes, std::string& out) {
  const int top = changes.scroll_top, bottom = changes.scroll_bottom;
  const int count = std::min(changes.scroll_count, bottom - top + 1);
  const bool wider = columns_ > kColumns;
  // A region of one row cannot be a scrolling region: it is drawn again instead.
  if (!caps_.scroll_region || columns_ < kColumns || rows_ < bottom || top == bottom ||
      (wider && !margins_))
    return false;
  if (wider) out += "\x1b[?69h";
  out += "\x1b[";
  AppendNumber(out, top);
  out += ';';
  AppendNumber(out, bottom);
  out += 'r';
  if (wider) out += "\x1b[1;80s";
  out += "\x1b[";
  AppendNumber(out, count);
  out += 'S';
  if (wider) out += "\x1b[s\x1b[?69l";
  out += "\x1b[r";
  cursor_column_ = cursor_row_ = 0;  // setting the margins homes the cursor
  const auto row_begin = [this](int row) { return shown_.begin() + (row - 1) * kColumns; };
  std::copy(row_begin(top + count), row_begin(bottom + 1), row_begin(top));
  // The rows scrolled in are blanks in the pen's colours, as any erase leaves them (a terminal
  // that erases in its own background instead shows them unknown).
  const Shown blank{{' ', {pen_.foreground, pen_.background, false}, false},
                    pen_known_ && (caps_.background_erase || pen_.background == kDefaultColor)};
  std::fill(row_begin(bottom - count + 1), row_begin(bottom + 1), blank);
  return true;
}

// A blank that an erase can draw: erasing takes the pen's colours but never its blinking, and
// the pen's background only on a terminal that erases in it.
bool TerminalRenderer::Erasable(const Cell& cell) const {
  return !cell.untouched && cell.character == ' ' && !cell.attribute.blink &&
         (caps_.background_erase || Displayable(cell.attribute).background == kDefaultColor);
}

// With nothing on the terminal known, and every cell of the screen the program's, one erase
// of the whole screen (in the colours of its first blank) is the cheapest start.
void TerminalRenderer::EraseAll(const ScreenModel& model, std::string& out) {
  if (!caps_.erase_display) return;
  if (columns_ > kColumns || rows_ > kRows) return;  // the rest of the terminal is not ours
  const Cell* blank = nullptr;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = model.At(column, row);
      if (cell.untouched) return;
      if (blank == nullptr && Erasable(cell)) blank = &cell;
    }
  }
  if (blank == nullptr) return;
  SetAttribute(blank->attribute, out);
  out += "\x1b[2J";
  const Cell erased{' ', blank->attribute, false};
  for (Shown& s : shown_) s = {erased, true};
}

void TerminalRenderer::DrawRow(const ScreenModel& model, int row, std::string& out) {
  const int last_column = std::min(columns_, kColumns);
  const auto shown_at = [&](int column) -> Shown& {
    return shown_[(row - 1) * kColumns + column - 1];
  };
  int column = 1;
  while (column <= last_column) {
    const Cell& cell = model.At(column, row);
    const Shown& shown = shown_at(column);
    if (cell.untouched || (shown.known && shown.cell == cell)) {
      ++column;
      continue;
    }
    // The run of this very cell that follows, as far as it is still to be shown.
    int end = column;
    while (end < last_column && model.At(end + 1, row) == cell &&
           !(shown_at(end + 1).known && shown_at(end + 1).cell == cell))
      ++end;
    const int length = end - column + 1;
    // A short gap of cells already shown in the pen's colours: writing them again is cheaper
    // than moving over them.
    if (row == cursor_row_ && cursor_column_ != 0 && column > cursor_column_ &&
        column - cursor_column_ <= 2 && pen_known_) {
      std::string gap;
      for (int c = cursor_column_; c < column; ++c) {
        const Shown& g = shown_at(c);
        if (!g.known || !(g.cell.attribute == pen_)) {
          gap.clear();
          break;
        }
        gap += GlyphOf(g.cell.character);
      }
      if (!gap.empty() && gap.size() <= 2) {
        out += gap;
        cursor_column_ = column;
      }
    }
    MoveTo(column, row, out);
    SetAttribute(cell.attribute, out);
    if (caps_.erase_characters && Erasable(cell) && length >= 4) {
      out += "\x1b[";
      AppendNumber(out, length);
      out += 'X';  // erases without moving the cursor
    } else {
      const std::string_view glyph = GlyphOf(cell.character);
      // Every character is sent: a repeat sequence is not understood everywhere.
      for (int i = 0; i < length; ++i) out += glyph;
      // Past the terminal's last column the cursor waits to wrap: place it again next time.
      if (end < columns_) {
        cursor_column_ = end + 1;
      } else {
        cursor_column_ = cursor_row_ = 0;
      }
    }
    for (int c = column; c <= end; ++c) shown_at(c) = {cell, true};
    column = end + 1;
  }
}

void TerminalRenderer::Render(const ScreenModel& model, std::string& out) {
  const ScreenModel::Changes& changes = model.changes();
  if (cursor_shared_) cursor_column_ = cursor_row_ = 0;
  std::uint32_t rows_to_draw = changes.dirty_rows;
  if (nothing_known_) {
    EraseAll(model, out);
    nothing_known_ = false;
  } else if (changes.scroll_count > 0 && !changes.scroll_mixed && !Scroll(changes, out)) {
    // The terminal still shows the rows as they were: every row of the region is compared.
    for (int row = changes.scroll_top; row <= changes.scroll_bottom; ++row)
      rows_to_draw |= 1u << (row - 1);
  }
  const int last_row = std::min(rows_, kRows);
  for (int row = 1; row <= last_row; ++row) {
    if ((rows_to_draw & (1u << (row - 1))) != 0) DrawRow(model, row, out);
  }
  ShowCursorShape(model.cursor_shape(), out);
  if (model.ScreenColumn() <= columns_ && model.ScreenRow() <= rows_)
    MoveTo(model.ScreenColumn(), model.ScreenRow(), out);
}

void TerminalRenderer::StreamCharacter(const Attribute& attribute, unsigned char c, bool wrapped,
                                       std::string& out) {
  SetAttribute(attribute, out);
  out += GlyphOf(c);
  // The screen wraps at its 80th column, whatever the terminal's width.
  if (wrapped) out += "\r\n";
}

}  // namespace console
