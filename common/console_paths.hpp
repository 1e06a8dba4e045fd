// The three output paths of the console (see console_output.hpp), for the module that chooses
// among them.
#pragma once

#include <string>
#include <string_view>

#include "console_output.hpp"
#include "screen_model.hpp"
#include "terminal_renderer.hpp"

namespace console::output {

// No terminal: text and line ends as UTF-8 on standard error, nothing else.
class PlainPath final : public Path {
 public:
  using Path::Path;
  void Write(std::string_view text) override;
  void LineEnd() override;
  void Backspace() override;
  void Clear() override;
  void SetWindow(int left, int top, int right, int bottom) override;
  void GoTo(int column, int row) override;
  void ShowNow() override;
  // Text was written since the last line end.
  bool line_open() const { return line_open_; }
  // Glyphs in UTF-8, or else in their nearest ASCII.
  void SetUnicode(bool unicode) { unicode_ = unicode; }
  // The Enter of a line that a terminal echoed itself (TERM=dumb): the line end is shown
  // already.
  void EchoedLineEnd();

 private:
  std::string pending_;
  bool line_open_ = false;
  bool unicode_ = true;
};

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

 private:
  void NoteEnding(const ScreenModel& model, bool screen);
  int columns_ = 0, rows_ = 0;
  bool margins_asked_ = false;
  bool line_open_ = false;
};

// From the first clear, window or go-to: the model owns the 80 x 25 area.
class ScreenPath final : public Path {
 public:
  ScreenPath(ScreenModel& model, Terminal& terminal) : Path(model), terminal_(terminal) {}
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
// output. A clear, window or go-to hands over to the screen for good.
class StreamPath final : public Path {
 public:
  StreamPath(ScreenModel& model, Terminal& terminal, ScreenPath& screen, Path*& current)
      : Path(model), terminal_(terminal), screen_(screen), current_(current) {}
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
  Path*& current_;
};

}  // namespace console::output
