// Shows the screen model on an ANSI terminal: only what differs from what the terminal is
// known to show is sent, colours as SGR in the DOS order, every character as its code page
// 437 glyph in UTF-8 (or its nearest ASCII), so no byte of the text can act as a control.
// What the terminal's description lacks is done without: rows drawn again instead of
// scrolled, blanks written instead of erased, no colours, blinking or cursor changes.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/screen_model.hpp"
#include "console/terminal_capabilities.hpp"

namespace console {

// Puts the terminal's colours, cursor and cursor shape back as a shell expects them, of what
// the terminal can show at all.
inline constexpr std::string_view kAttributesRestore = "\x1b[0m";
inline constexpr std::string_view kCursorRestore = "\x1b[?25h";
inline constexpr std::string_view kCursorShapeRestore = "\x1b[0 q";
std::string TerminalRestore(const TerminalCapabilities& caps);

// The glyph that shows the code page 437 character `c`: UTF-8, or ASCII where the locale is
// not UTF-8.
std::string_view Glyph(unsigned char c, bool unicode);

class TerminalRenderer {
 public:
  // What the terminal can do; everything until told.
  void SetCapabilities(const TerminalCapabilities& caps) { caps_ = caps; }
  const TerminalCapabilities& capabilities() const { return caps_; }
  // The terminal's size: only the part of the 80 x 25 screen that fits is drawn.
  void SetSize(int columns, int rows);
  // The terminal can limit scrolling to the left 80 columns (left and right margins).
  void SetLeftRightMargins(bool supported) { margins_ = supported; }
  // Others write to the terminal between renders (standard output): every render places
  // the cursor afresh.
  void SetCursorShared(bool shared) { cursor_shared_ = shared; }
  // Nothing on the terminal is known any more: every cell the model holds is drawn again.
  void Invalidate();
  // The terminal was handed back: its colours, cursor and cursor shape are the shell's.
  void ForgetModes();
  // Appends to `out` what erases the whole terminal in its own colours, past the screen's 80
  // x 25 cells too: taken back from the shell, whose lines may run anywhere on it.
  void EraseTerminal(std::string& out);

  // Appends to `out` what brings the terminal from what it shows to what `model` holds, from
  // the model's changes since the last render (the caller resets them after).
  void Render(const ScreenModel& model, std::string& out);

  // Before the first clear, window or go-to the console is a stream after the shell's output.
  // `wrapped`: the character filled the screen's last column, and the stream goes on below.
  void StreamCharacter(const Attribute& attribute, unsigned char c, bool wrapped, std::string& out);
  static void StreamLineEnd(std::string& out) { out += "\r\n"; }
  void StreamCursorShape(const ScreenModel& model, std::string& out) {
    ShowCursorShape(model.cursor_shape(), out);
  }
  static void StreamBackspace(std::string& out) { out += "\b \b"; }

  bool cursor_shape_changed() const { return cursor_shape_changed_; }

 private:
  struct Shown {
    Cell cell;
    bool known = false;
  };
  bool Scroll(const ScreenModel::Changes& changes, std::string& out);
  void EraseAll(const ScreenModel& model, std::string& out);
  void DrawRow(const ScreenModel& model, int row, std::string& out);
  void MoveTo(int column, int row, std::string& out);
  void SetAttribute(const Attribute& wanted, std::string& out);
  void ShowCursorShape(CursorShape shape, std::string& out);
  // The colours and blinking the terminal can show of `attribute`.
  Attribute Displayable(const Attribute& attribute) const;
  bool Erasable(const Cell& cell) const;
  std::string_view GlyphOf(unsigned char c) const { return Glyph(c, caps_.unicode); }

  std::array<Shown, kColumns * kRows> shown_{};
  int columns_ = kColumns, rows_ = kRows;
  Attribute pen_{};  // the terminal's colours at start: its own
  bool pen_known_ = true;
  int cursor_column_ = 0, cursor_row_ = 0;  // 0: not known
  CursorShape shape_ = CursorShape::kTerminal;
  bool cursor_shape_changed_ = false;
  bool nothing_known_ = true;
  bool cursor_shared_ = false;
  bool margins_ = false;
  TerminalCapabilities caps_{};
};

}  // namespace console
