// The terminal's two output paths of the console (see console_output.hpp): the stream, at the
// terminal's cursor, and the screen, which owns the 80 x 25 area, with the terminal they share.
#pragma once

#include <string>
#include <string_view>

#include "console/console_output.hpp"
#include "console/screen_model.hpp"
#include "console/terminal_renderer.hpp"

namespace console::output {

// The terminal that the stream and the screen share: its size, the renderer, the bytes not
// yet written, and what a stop leaves after them.
class Terminal {
 public:
  // Takes the terminal's size; on a wider one, the screen asks once whether it can scroll its
  // columns alone.
  void TakeSize(bool screen);
  void Flush(const ScreenModel& model, bool screen);
  // The cursor stood after text on its row at the last show.
  bool line_open() const { return line_open_; }

  TerminalRenderer renderer;
  std::string pending;
  // Keys typed while the terminal was answering a question, for the reads after it.
  std::string typed_ahead;

 private:
  void NoteEnding(const ScreenModel& model, bool screen);
  int columns_ = 0, rows_ = 0;
  bool margins_asked_ = false;
  bool line_open_ = false;
};

// From the first clear, window or go-to: the model owns the 80 x 25 area.
class ScreenPath final : public Path {
 public:
  ScreenPath(Session& session, ScreenModel& model, Terminal& terminal)
      : Path(session, model), terminal_(terminal) {}
  // What the stream wrote is not known to the model: from here on it owns the screen.
  void TakeOver();
  void Write(std::string_view text) override;
  void LineEnd() override;
  void Backspace() override;
  void Clear() override;
  void SetWindow(int left, int top, int right, int bottom) override;
  void GoTo(int column, int row) override;
  void ShowNow() override;
  void Suspend() override;
  void Resume() override;

 private:
  Terminal& terminal_;
};

// Before the first clear, window or go-to: text at the terminal's cursor, after the shell's
// output. A clear, window or go-to hands over to the screen for good: the screen does that
// call, and the owner, seeing handed_over(), sends the screen all that follows.
class StreamPath final : public Path {
 public:
  StreamPath(Session& session, ScreenModel& model, Terminal& terminal, ScreenPath& screen)
      : Path(session, model), terminal_(terminal), screen_(screen) {}
  bool handed_over() const { return handed_over_; }
  void Write(std::string_view text) override;
  void LineEnd() override;
  void Backspace() override;
  void Clear() override;
  void SetWindow(int left, int top, int right, int bottom) override;
  void GoTo(int column, int row) override;
  void ShowNow() override;
  void Suspend() override;
  void Resume() override;

 private:
  ScreenPath& HandOver();
  Terminal& terminal_;
  ScreenPath& screen_;
  bool handed_over_ = false;
};

}  // namespace console::output
