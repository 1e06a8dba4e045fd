// Plain-stream console: text and line ends to standard error, keyboard from standard input.
// Stands in until the screen model and terminal rendering are in place.
#include "console.hpp"

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "dos_system.hpp"
#include "run_error.hpp"
#include "stop.hpp"

namespace console {
namespace {

void Put(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(STDERR_FILENO, bytes.data(), bytes.size());
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace

void SetTextColor(int) { dos::CheckCtrlBreak(); }
void SetBackground(int) { dos::CheckCtrlBreak(); }
void SetWindow(int, int, int, int) { dos::CheckCtrlBreak(); }
void Clear() { dos::CheckCtrlBreak(); }
void GoTo(int, int) { dos::CheckCtrlBreak(); }
int Column() { return 1; }
int Row() { return 1; }

void Write(std::string_view text) {
  dos::CheckCtrlBreak();
  std::string shown;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      shown += '?';
    } else {
      shown += static_cast<char>(c);
    }
  }
  Put(shown);
}
void Write(char c) { Write(std::string_view(&c, 1)); }
void WriteNumber(long value) { Write(dos::IntToText(value)); }
void LineEnd() {
  dos::CheckCtrlBreak();
  Put("\n");
}

dos::String255 ReadLine() {
  dos::CheckCtrlBreak();
  std::string line;
  char c;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, &c, 1);
    if (got <= 0) dos::CtrlBreakStop();
    if (c == '\n') break;
    if (c != '\r' && line.size() < 126) line += c;
  }
  return dos::String255(line);
}

long ReadNumber() {
  const dos::String255 line = ReadLine();
  const auto converted = dos::Val(line.view());
  if (!converted.ok())
    dos::RunErrorStop(dos::error::kInvalidNumber, {"read a number", "", "keyboard", "invalid numeric format"});
  return converted.value;
}

void Pause(unsigned milliseconds) {
  dos::CheckCtrlBreak();
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetCursor(Cursor) {}
void Suspend() {}
void Resume() {}

}  // namespace console
