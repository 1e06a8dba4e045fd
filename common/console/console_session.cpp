#include "console/console_session.hpp"

#include <termios.h>
#include <unistd.h>

#include "console/terminal_capabilities.hpp"
#include "console/terminal_device.hpp"
#include "host/system_calls.hpp"
#include "host/write_all.hpp"
#include "run/program_start.hpp"
#include "run/stop.hpp"

namespace console::output {
namespace {

Session& Of(void* session) { return *static_cast<Session*>(session); }

void EchoBreakHook(void* session) { Of(session).EchoBreak(); }
void EndLineBeforeReportHook(void* session) { Of(session).EndLineBeforeReport(); }
void HandOverForChildHook(void* session) { Of(session).HandOverForChild(); }
void TakeBackAfterChildHook(void* session) { Of(session).TakeBackAfterChild(); }

}  // namespace

Session::Session(files::RunContext& run) : run_(run) {
  run::SetBreakEcho(EchoBreakHook, this);
  run::SetReportLead(EndLineBeforeReportHook, this);
}

// A stop after this console is gone echoes and reports as one before it was made.
Session::~Session() {
  run::SetBreakEcho(nullptr, nullptr);
  run::SetReportLead(nullptr, nullptr);
}

Path* Session::Chosen() {
  if (current_ == &stream_ && stream_.handed_over()) current_ = &screen_;
  return current_;
}

Path& Session::Current() {
  if (Chosen() != nullptr) return *current_;
  // A terminal that cannot place its cursor (TERM=dumb) gets the plain stream, as none does.
  const TerminalCapabilities caps = ReadTerminalCapabilities(STDERR_FILENO);
  if (!caps.addressable || !device::Open(TerminalRestore(caps))) {
    // Text shown on a terminal follows the locale's character set; in a file it stays UTF-8.
    plain_.SetUnicode(caps.unicode || !host::Isatty(STDERR_FILENO));
    current_ = &plain_;
    return plain_;
  }
  terminal_.renderer.SetCapabilities(caps);
  terminal_.TakeSize(false);
  terminal_.renderer.SetCursorShared(device::SharedWithStandardOutput());
  current_ = &stream_;
  return stream_;
}

bool Session::IsOwnTerminal(int fd) const { return HasTerminal() && device::IsSameTerminal(fd); }

void Session::PlainLineEndAfterRead() {
  termios mode{};
  if (host::Tcgetattr(STDIN_FILENO, &mode) == 0 && (mode.c_lflag & ECHO) != 0) {
    plain_.EchoedLineEnd();
  } else {
    plain_.LineEnd();
  }
}

void Session::Release() {
  if (hold_depth_ > 0 && --hold_depth_ == 0) Current().ShowNow();
}

// Ctrl-Break: "^C" and the line end go through the console like any text, after whatever it
// still holds back; before the console showed anything, as the stop writes them itself.
void Session::EchoBreak() {
  if (Chosen() == nullptr) {
    run::PlainBreakEcho();
    return;
  }
  Path& path = *current_;
  path.Write("^C");
  path.LineEnd();
  path.ShowNow();
}

// Before a stop's report an open line is ended: the report starts a line of its own.
void Session::EndLineBeforeReport() {
  if (current_ == nullptr) return;
  if (current_ == &plain_) {
    if (!plain_.line_open()) return;
    static constexpr char kLineEnd = '\n';
    host::WriteAll(STDERR_FILENO, std::string_view(&kLineEnd, 1));
  } else if (terminal_.line_open()) {
    device::Write("\r\n");
  }
}

void Session::HandOverForChild() {
  if (Chosen() != nullptr) current_->Suspend();
}

void Session::TakeBackAfterChild() {
  if (Chosen() != nullptr) current_->Resume();
}

run::ChildTerminal Session::ChildTerminalHooks() {
  return {HandOverForChildHook, TakeBackAfterChildHook, this};
}

int Session::ReadKeyByte(bool short_wait) {
  const int byte = device::ReadByte(short_wait, terminal_.typed_ahead);
  return byte == device::kNoByteYet ? kNoKeyYet : byte;
}

}  // namespace console::output
