#include "console_output.hpp"

#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <string>

#include "cp437.hpp"
#include "stop.hpp"
#include "terminal_device.hpp"
#include "terminal_renderer.hpp"

namespace console::output {
namespace {

enum class Mode { kNotStarted, kPlain, kStream, kScreen };
Mode mode = Mode::kNotStarted;
std::string pending;  // bytes not yet written
TerminalRenderer renderer;
ScreenModel* started_model = nullptr;
int hold_depth = 0;
bool plain_line_open = false;  // plain text written since the last line end
bool margins_asked = false;

void WritePlain(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(STDERR_FILENO, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void Flush() {
  if (pending.empty()) return;
  if (mode == Mode::kPlain) {
    WritePlain(pending);
  } else {
    device::Write(pending);
  }
  pending.clear();
}

int terminal_columns = 0, terminal_rows = 0;

// A terminal wider than the screen is asked once, when the screen is first drawn on it,
// whether it can scroll the screen's columns alone.
void AskMarginsWhenWider() {
  if (mode != Mode::kScreen || margins_asked || terminal_columns <= kColumns) return;
  margins_asked = true;
  renderer.SetLeftRightMargins(device::AskLeftRightMargins());
}

void TakeSize() {
  device::Size(terminal_columns, terminal_rows);
  renderer.SetSize(terminal_columns, terminal_rows);
  AskMarginsWhenWider();
}

// The cursor stands after text on its row, as last shown.
bool terminal_line_open = false;

// What a stop writes after the terminal is given back, from what was last shown. A cursor off
// a smaller terminal goes below the last row shown (or after its own row), so the shell's
// prompt does not run into the program's text. Elsewhere the cursor stays, as on DOS.
void NoteEnding(const ScreenModel& model) {
  const int columns = terminal_columns > 0 ? terminal_columns : kColumns;
  const int rows = terminal_rows > 0 ? terminal_rows : kRows;
  const int row = model.ScreenRow(), column = model.ScreenColumn();
  terminal_line_open = false;
  if (mode == Mode::kScreen && (row > rows || column > columns)) {
    std::string place = "\x1b[";
    place += std::to_string(std::min(row, rows));
    place += "H\r\n";
    device::SetEnding(place);
  } else {
    device::SetEnding("");
    terminal_line_open = column > 1;
  }
}

// Before a stop's report an open line is ended: the report starts a line of its own.
void EndLineBeforeReport() {
  if (mode == Mode::kPlain) {
    if (!plain_line_open) return;
    static constexpr char kLineEnd = '\n';
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, &kLineEnd, 1);
  } else if (HasTerminal() && terminal_line_open) {
    device::Write("\r\n");
  }
}

// Ctrl-Break: "^C" and the line end go through the console like any text.
void EchoBreak() {
  if (started_model == nullptr) return;
  ScreenModel& model = *started_model;
  for (unsigned char c : std::string_view("^C")) {
    Character(model, c);
    model.Put(c);
  }
  LineEnd(model);
  model.LineEnd();
  ShowNow(model);
}

}  // namespace

void Start(ScreenModel& model) {
  if (mode != Mode::kNotStarted) return;
  started_model = &model;
  // "^C" follows whatever the console still holds back, in either mode.
  dos::SetBreakEcho(EchoBreak);
  dos::SetReportLead(EndLineBeforeReport);
  if (!device::Open()) {
    mode = Mode::kPlain;
    return;
  }
  mode = Mode::kStream;
  TakeSize();
  renderer.SetCursorShared(device::SharedWithStandardOutput());
}

bool HasTerminal() { return mode == Mode::kStream || mode == Mode::kScreen; }

bool IsOwnTerminal(int fd) { return HasTerminal() && device::IsSameTerminal(fd); }

void Positioned(ScreenModel& model) {
  if (mode != Mode::kStream) return;
  // From here on the model owns the screen; what the stream wrote is not known to it.
  mode = Mode::kScreen;
  model.MarkAllUntouched();
  renderer.Invalidate();
  AskMarginsWhenWider();
}

void Character(const ScreenModel& model, unsigned char c) {
  if (mode == Mode::kPlain) {
    pending += dos::Cp437Glyph(c);
    plain_line_open = true;
  } else if (mode == Mode::kStream) {
    renderer.StreamCharacter(model, c, pending);
  }
}

void LineEnd(const ScreenModel&) {
  if (mode == Mode::kPlain) {
    pending += '\n';
    plain_line_open = false;
  } else if (mode == Mode::kStream) {
    TerminalRenderer::StreamLineEnd(pending);
  }
}

void Cleared() {
  // A plain stream cannot be cleared: what follows at least starts on a line of its own.
  if (mode == Mode::kPlain && plain_line_open) {
    pending += '\n';
    plain_line_open = false;
  }
}

void Backspace(const ScreenModel&) {
  if (mode == Mode::kStream) TerminalRenderer::StreamBackspace(pending);
}

void Show(ScreenModel& model) {
  if (hold_depth == 0) ShowNow(model);
}

void Hold() { ++hold_depth; }

void Release(ScreenModel& model) {
  if (hold_depth > 0 && --hold_depth == 0) ShowNow(model);
}

void ShowNow(ScreenModel& model) {
  if (HasTerminal() && device::TakeResize()) {
    TakeSize();
    if (mode == Mode::kScreen) {
      renderer.Invalidate();
      model.MarkAllDirty();
    }
  }
  if (mode == Mode::kScreen) {
    renderer.Render(model, pending);
  } else {
    if (mode == Mode::kStream) renderer.StreamCursorShape(model, pending);
    model.ResetChanges();
  }
  if (renderer.cursor_shape_changed()) device::NoteCursorShapeChanged();
  Flush();
  if (HasTerminal()) NoteEnding(model);
}

int ReadKeyByte(bool short_wait) {
  const int byte = device::ReadByte(short_wait);
  return byte == device::kNoByteYet ? kNoKeyYet : byte;
}

void Suspend(ScreenModel& model) {
  if (!HasTerminal()) return;
  ShowNow(model);
  device::GiveBack();
  renderer.ForgetModes();
}

void Resume(ScreenModel& model) {
  if (!HasTerminal()) return;
  device::Reenter();
  TakeSize();
  // The child may have written over the screen: show it all again.
  if (mode == Mode::kScreen) {
    renderer.Invalidate();
    model.MarkAllDirty();
  }
  ShowNow(model);
}

}  // namespace console::output
