// Where the console's output goes: one path, chosen when the console starts.
//
// - plain: no terminal; text and line ends go to standard error as UTF-8.
// - stream: a terminal, before the first clear, window or go-to; text and line ends go at the
//   terminal's cursor, after whatever the shell left on the screen.
// - screen: from the first clear, window or go-to on; the screen model owns the 80 x 25 area
//   and the renderer turns it into bytes.
// Every console operation is one call on the current path. Each path keeps the model up to
// date (the console's cursor and window are known in every mode) and shows the change at the
// end of the call, unless the display is held.
#pragma once

#include <string>
#include <string_view>

#include "console/screen_model.hpp"

namespace console::output {

class Session;

class Path {
 public:
  // `session` is the console the path belongs to, which holds the display while it draws.
  Path(Session& session, ScreenModel& model) : session_(session), model_(model) {}
  virtual ~Path() = default;
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;

  const ScreenModel& model() const { return model_; }

  // Colours and the cursor's shape only change what later text and the next show look like.
  void SetTextColor(int color) { model_.SetTextColor(color); }
  void SetBackground(int color) { model_.SetBackground(color); }
  void SetCursor(CursorShape shape);

  virtual void Write(std::string_view text) = 0;
  virtual void LineEnd() = 0;
  void WriteLine(std::string_view text);
  // One typed character taken back (never past the window's top-left corner).
  virtual void Backspace() = 0;
  virtual void Clear() = 0;
  virtual void SetWindow(int left, int top, int right, int bottom) = 0;
  virtual void GoTo(int column, int row) = 0;

  // Shows what changed even while the display is held: before the keyboard is read.
  virtual void ShowNow() = 0;
  // Hands the terminal back while a child program runs, and takes it again after.
  virtual void Suspend() {}
  virtual void Resume() {}

 protected:
  // Shows what changed, unless the display is held.
  void Show();
  // Writes the text's characters and line ends into the model only, calling `put(c, wrapped)`
  // after each character (`wrapped`: the character filled the window's last column).
  template <typename PerCharacter>
  void PutText(std::string_view text, PerCharacter put) {
    for (unsigned char c : text) put(c, model_.Put(c));
  }

  Session& session_;
  ScreenModel& model_;
};

// One key byte from the terminal; kNoKeyYet when a short wait was asked for and nothing came
// in a short while (after an ESC), or when the terminal changed its size meanwhile; -1 at the
// end of the keyboard input.
inline constexpr int kNoKeyYet = -2;

}  // namespace console::output
