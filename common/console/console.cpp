// The console: each operation is one call on the output path (see console_output.hpp); the
// keyboard is read raw from the terminal, or, with none, line by line from standard input.
#include "console.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console_output.hpp"
#include "console_session.hpp"
#include "dos_system.hpp"
#include "keyboard.hpp"
#include "number_reader.hpp"
#include "pause.hpp"
#include "run_error.hpp"
#include "stop.hpp"
#include "system_calls.hpp"

namespace console {
namespace {

// Every operation: a pending Ctrl-Break stops first, and the output is set up on first use.
output::Path& Begin() {
  dos::CheckCtrlBreak();
  return output::Current();
}

}  // namespace

void SetTextColor(int color) { Begin().SetTextColor(color); }
void SetBackground(int color) { Begin().SetBackground(color); }

void SetWindow(int left, int top, int right, int bottom) {
  Begin().SetWindow(left, top, right, bottom);
}

void Clear() { Begin().Clear(); }
void GoTo(int column, int row) { Begin().GoTo(column, row); }

int Column() { return output::Current().model().Column(); }
int Row() { return output::Current().model().Row(); }

void Write(std::string_view text) { Begin().Write(text); }
void WriteLine(std::string_view text) { Begin().WriteLine(text); }
void Write(char c) { Write(std::string_view(&c, 1)); }
void WriteNumber(long value) { Write(dos::IntToText(value)); }
void LineEnd() { Begin().LineEnd(); }

namespace {

// The line editor of the keyboard. With `file_input`, Ctrl-Z or Ctrl-D at the start of the
// line ends the file: "^Z" and a line end are shown and the result is false. Elsewhere those
// keys do nothing, like the other control keys. The end of the keyboard input stops the
// program, naming `where`.
bool EditLine(dos::String255& line, bool file_input, const dos::SourcePlace& where) {
  output::Path& path = Begin();
  line.clear();
  if (!output::HasTerminal()) {
    if (!ReadPlainLine(output::TheSession().standard_input(), STDIN_FILENO, line)) dos::KeyboardEndStop(where);
    output::PlainLineEndAfterRead();
    return true;
  }
  path.ShowNow();
  KeyDecoder decoder;
  for (;;) {
    Key key;
    if (!decoder.Next(key)) {
      const int byte = output::ReadKeyByte(decoder.WaitingAfterEscape());
      if (byte == output::kNoKeyYet) {
        decoder.Timeout();
        path.ShowNow();  // the terminal may have changed its size: shown at once
      } else if (byte < 0) {
        dos::KeyboardEndStop(where);
      } else {
        decoder.Feed(static_cast<unsigned char>(byte));
      }
      continue;
    }
    switch (key.kind) {
      case KeyKind::kNone:
        break;
      case KeyKind::kBreak:
        dos::CtrlBreakStop();
      case KeyKind::kEndOfFile:
        if (!file_input || !line.empty()) break;
        path.Write("^Z");
        [[fallthrough]];
      case KeyKind::kEnter:
        path.LineEnd();
        path.ShowNow();
        return key.kind == KeyKind::kEnter;
      case KeyKind::kBackspace:
        if (!line.empty()) {
          line.set_length(line.size() - 1);
          path.Backspace();
          path.ShowNow();
        }
        break;
      case KeyKind::kCharacter:
        if (line.size() < kMaxTypedLine) {
          line.push_back(static_cast<char>(key.character));
          path.Write(std::string_view(reinterpret_cast<const char*>(&key.character), 1));
          path.ShowNow();
        }
        break;
    }
  }
}

}  // namespace

dos::String255 ReadLine(dos::SourcePlace where) {
  dos::String255 line;
  EditLine(line, false, where);
  return line;
}

bool IsOwnTerminal(int fd) {
  output::Current();
  return output::IsOwnTerminal(fd);
}

bool HasTerminal() {
  output::Current();
  return output::HasTerminal();
}

bool NoColorRequested() {
  const char* value = host::Getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

bool ReadFileLine(dos::String255& line, dos::SourcePlace where) {
  return EditLine(line, true, where);
}

void WriteFileText(std::string_view text) {
  output::Path& path = Begin();
  // Shown once, after the whole piece.
  output::Hold();
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // CR LF written to a file on the console is one line end, even when the two come apart.
    const bool after_cr = output::TheSession().NoteFileTextByte(c);
    if (c != '\r' && c != '\n') continue;
    path.Write(text.substr(start, i - start));
    start = i + 1;
    if (c == '\r' || !after_cr) path.LineEnd();
  }
  path.Write(text.substr(start));
  output::Release();
}

std::optional<long> ReadNumberOrNothing(dos::SourcePlace where) {
  for (;;) {
    const dos::String255 line = ReadLine(where);
    std::string_view rest = line.view();
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.empty()) continue;  // blanks and line ends are skipped
    // The word up to the next blank, in the range of a 16-bit program's long integer but for
    // its most negative value.
    dos::NumberReader number(-2147483647L, 2147483647L);
    for (const char c : rest.substr(0, rest.find_first_of(" \t"))) number.Take(c);
    if (!number.valid()) return std::nullopt;
    return number.value();
  }
}

long ReadNumber(dos::SourcePlace where) {
  const std::optional<long> number = ReadNumberOrNothing(where);
  if (!number) {
    dos::RunErrorStop(dos::error::kInvalidNumber,
                      {"read a number", "", "keyboard", "invalid numeric format"}, where);
  }
  return *number;
}

void Pause(unsigned milliseconds) {
  Begin();
  // A Ctrl-C ends the pause only: what the program does next (a line it decided to write
  // before it paused) is done, and the run stops at its next console operation.
  Sleep(milliseconds);
}

void SetCursor(Cursor shape) {
  Begin().SetCursor(shape == Cursor::kHidden ? CursorShape::kHidden : CursorShape::kUnderline);
}

HeldDisplay::HeldDisplay() {
  output::Current();
  output::Hold();
}

HeldDisplay::~HeldDisplay() { output::Release(); }

void Start(dos::RunContext& run) { output::TheSession().Attach(run); }

void Suspend() { output::Current().Suspend(); }
void Resume() { output::Current().Resume(); }
dos::ChildTerminal TerminalForChild() { return output::ChildTerminalHooks(); }

}  // namespace console
