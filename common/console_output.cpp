#include "console_output.hpp"

#include <termios.h>
#include <unistd.h>

#include "console_paths.hpp"
#include "program_start.hpp"
#include "stop.hpp"
#include "terminal_capabilities.hpp"
#include "terminal_device.hpp"
#include "write_all.hpp"

namespace console::output {
namespace {

ScreenModel model;
Path* current = nullptr;
PlainPath plain{model};
Terminal terminal;
ScreenPath screen{model, terminal};
StreamPath stream{model, terminal, screen, current};
int hold_depth = 0;

// Ctrl-Break: "^C" and the line end go through the console like any text, after whatever it
// still holds back.
void EchoBreak() {
  Path& path = *current;
  path.Write("^C");
  path.LineEnd();
  path.ShowNow();
}

// Before a stop's report an open line is ended: the report starts a line of its own.
void EndLineBeforeReport() {
  if (current == &plain) {
    if (!plain.line_open()) return;
    static constexpr char kLineEnd = '\n';
    dos::WriteAll(STDERR_FILENO, std::string_view(&kLineEnd, 1));
  } else if (terminal.line_open()) {
    device::Write("\r\n");
  }
}

void HandOverForChild() { current->Suspend(); }
void TakeBackAfterChild() { current->Resume(); }

}  // namespace

Path& Current() {
  if (current != nullptr) return *current;
  dos::SetBreakEcho(EchoBreak);
  dos::SetReportLead(EndLineBeforeReport);
  dos::SetChildTerminalHooks(HandOverForChild, TakeBackAfterChild);
  // A terminal that cannot place its cursor (TERM=dumb) gets the plain stream, as none does.
  const TerminalCapabilities caps = ReadTerminalCapabilities(STDERR_FILENO);
  if (!caps.addressable || !device::Open(TerminalRestore(caps))) {
    // Text shown on a terminal follows the locale's character set; in a file it stays UTF-8.
    plain.SetUnicode(caps.unicode || !::isatty(STDERR_FILENO));
    current = &plain;
    return plain;
  }
  terminal.renderer.SetCapabilities(caps);
  terminal.TakeSize(false);
  terminal.renderer.SetCursorShared(device::SharedWithStandardOutput());
  current = &stream;
  return stream;
}

bool HasTerminal() { return current != nullptr && current != &plain; }

void PlainLineEndAfterRead() {
  termios mode{};
  if (tcgetattr(STDIN_FILENO, &mode) == 0 && (mode.c_lflag & ECHO) != 0) {
    plain.EchoedLineEnd();
  } else {
    plain.LineEnd();
  }
}

bool IsOwnTerminal(int fd) { return HasTerminal() && device::IsSameTerminal(fd); }

void Path::SetCursor(CursorShape shape) {
  model_.SetCursorShape(shape);
  Show();
}

void Path::WriteLine(std::string_view text) {
  Hold();
  Write(text);
  LineEnd();
  Release();
}

void Path::Show() {
  if (hold_depth == 0) ShowNow();
}

void Hold() { ++hold_depth; }

void Release() {
  if (hold_depth > 0 && --hold_depth == 0) Current().ShowNow();
}

int ReadKeyByte(bool short_wait) {
  const int byte = device::ReadByte(short_wait);
  return byte == device::kNoByteYet ? kNoKeyYet : byte;
}

}  // namespace console::output
