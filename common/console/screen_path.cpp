// The console on the controlling terminal: first a stream after the shell's output, then,
// from the first clear, window or go-to, the screen model rendered to the terminal.
#include "console/screen_path.hpp"

#include <algorithm>
#include <string>

#include "console/terminal_device.hpp"

namespace console::output {

void Terminal::TakeSize(bool screen) {
  device::Size(columns_, rows_);
  renderer.SetSize(columns_, rows_);
  if (screen && !margins_asked_ && columns_ > kColumns &&
      renderer.capabilities().left_right_margins) {
    margins_asked_ = true;
    renderer.SetLeftRightMargins(device::AskLeftRightMargins(typed_ahead));
  }
}

void Terminal::Flush(const ScreenModel& model, bool screen) {
  if (renderer.cursor_shape_changed()) device::NoteCursorShapeChanged();
  device::Write(pending);
  pending.clear();
  NoteEnding(model, screen);
}

// What a stop writes after the terminal is given back, from what was last shown. A cursor off
// a smaller terminal goes below the last row shown (or after its own row), so the shell's
// prompt does not run into the program's text. Elsewhere the cursor stays, as on DOS.
void Terminal::NoteEnding(const ScreenModel& model, bool screen) {
  const int columns = columns_ > 0 ? columns_ : kColumns;
  const int rows = rows_ > 0 ? rows_ : kRows;
  const int row = model.ScreenRow(), column = model.ScreenColumn();
  line_open_ = false;
  if (screen && (row > rows || column > columns)) {
    std::string place = "\x1b[";
    place += std::to_string(std::min(row, rows));
    place += "H\r\n";
    device::SetEnding(place);
  } else {
    device::SetEnding("");
    line_open_ = column > 1;
  }
}

void ScreenPath::TakeOver() {
  model_.MarkAllUntouched();
  terminal_.renderer.Invalidate();
  terminal_.TakeSize(true);
}

void ScreenPath::Write(std::string_view text) {
  PutText(text, [](unsigned char, bool) {});
  Show();
}

void ScreenPath::LineEnd() {
  model_.LineEnd();
  Show();
}

void ScreenPath::Backspace() {
  model_.Backspace();
  Show();
}

void ScreenPath::Clear() {
  model_.Clear();
  Show();
}

void ScreenPath::SetWindow(int left, int top, int right, int bottom) {
  model_.SetWindow(left, top, right, bottom);
  Show();
}

void ScreenPath::GoTo(int column, int row) {
  model_.GoTo(column, row);
  Show();
}

void ScreenPath::ShowNow() {
  const bool continued = device::TakeContinued();
  // Back from a job control stop the shell had the terminal: its colours and cursor are the
  // terminal's own, and all of the screen is drawn again.
  if (continued) terminal_.renderer.ForgetModes();
  if (device::TakeResize() || continued) {
    terminal_.TakeSize(true);
    terminal_.renderer.Invalidate();
    model_.MarkAllDirty();
  }
  // The shell's lines are not the program's: on a larger terminal they would stay beside and
  // below the screen.
  if (continued) terminal_.renderer.EraseTerminal(terminal_.pending);
  terminal_.renderer.Render(model_, terminal_.pending);
  model_.ResetChanges();
  terminal_.Flush(model_, true);
}

void ScreenPath::Suspend() {
  ShowNow();
  device::GiveBack();
  terminal_.renderer.ForgetModes();
}

void ScreenPath::Resume() {
  device::Reenter();
  terminal_.TakeSize(true);
  // The child may have written over the screen: show it all again.
  terminal_.renderer.Invalidate();
  model_.MarkAllDirty();
  ShowNow();
}

void StreamPath::Write(std::string_view text) {
  PutText(text, [this](unsigned char c, bool wrapped) {
    terminal_.renderer.StreamCharacter(model_.attribute(), c, wrapped, terminal_.pending);
  });
  Show();
}

void StreamPath::LineEnd() {
  model_.LineEnd();
  TerminalRenderer::StreamLineEnd(terminal_.pending);
  Show();
}

void StreamPath::Backspace() {
  model_.Backspace();
  TerminalRenderer::StreamBackspace(terminal_.pending);
  Show();
}

ScreenPath& StreamPath::HandOver() {
  handed_over_ = true;
  screen_.TakeOver();
  return screen_;
}

void StreamPath::Clear() { HandOver().Clear(); }

void StreamPath::SetWindow(int left, int top, int right, int bottom) {
  HandOver().SetWindow(left, top, right, bottom);
}

void StreamPath::GoTo(int column, int row) { HandOver().GoTo(column, row); }

void StreamPath::ShowNow() {
  if (device::TakeContinued()) terminal_.renderer.ForgetModes();
  if (device::TakeResize()) terminal_.TakeSize(false);
  terminal_.renderer.StreamCursorShape(model_, terminal_.pending);
  model_.ResetChanges();
  terminal_.Flush(model_, false);
}

void StreamPath::Suspend() {
  ShowNow();
  device::GiveBack();
  terminal_.renderer.ForgetModes();
}

void StreamPath::Resume() {
  device::Reenter();
  terminal_.TakeSize(false);
  ShowNow();
}

}  // namespace console::output
