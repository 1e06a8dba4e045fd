// The console with no terminal: the model keeps the cursor and window, standard error gets
// the text and a "\n" for every line end.
#include "console/plain_path.hpp"

#include <unistd.h>

#include <cerrno>

#include "console/terminal_renderer.hpp"
#include "host/write_all.hpp"

namespace console::output {

void PlainPath::Write(std::string_view text) {
  pending_.reserve(pending_.size() + text.size());
  PutText(text, [this](unsigned char c, bool) {
    // Printable ASCII is its own glyph, in UTF-8 and in ASCII alike.
    if (c >= 0x20 && c < 0x7f)
      pending_.push_back(static_cast<char>(c));
    else
      pending_ += Glyph(c, unicode_);
    line_open_ = true;
  });
  Show();
}

void PlainPath::LineEnd() {
  model_.LineEnd();
  pending_ += '\n';
  line_open_ = false;
  Show();
}

void PlainPath::EchoedLineEnd() {
  model_.LineEnd();
  line_open_ = false;
}

void PlainPath::Backspace() {
  model_.Backspace();
  Show();
}

void PlainPath::Clear() {
  // A plain stream cannot be cleared: what follows at least starts on a line of its own.
  if (line_open_) {
    pending_ += '\n';
    line_open_ = false;
  }
  model_.Clear();
  Show();
}

void PlainPath::SetWindow(int left, int top, int right, int bottom) {
  model_.SetWindow(left, top, right, bottom);
  Show();
}

void PlainPath::GoTo(int column, int row) {
  model_.GoTo(column, row);
  Show();
}

void PlainPath::ShowNow() {
  host::WriteAll(STDERR_FILENO, pending_);
  pending_.clear();
  model_.ResetChanges();
}

}  // namespace console::output
