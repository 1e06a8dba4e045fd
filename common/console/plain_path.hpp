// The console's output path with no terminal (see console_output.hpp).
#pragma once

#include <string>
#include <string_view>

#include "console/console_output.hpp"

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

}  // namespace console::output
