// The console: each operation is one call on the output path (see console_output.hpp); the
// keyboard is read raw from the terminal, or, with none, line by line from standard input.
#include "console/console.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/number_reader.hpp"
#include "console/console_output.hpp"
#include "console/console_session.hpp"
#include "console/keyboard.hpp"
#include "host/system_calls.hpp"
#include "run/dos_system.hpp"
#include "run/pause.hpp"
#include "run/run_error.hpp"
#include "run/stop.hpp"

namespace console {

Console::Console(files::RunContext& run) : run_(run), session_(run) { run.console_terminal = this; }

// The run's files on the terminal are the raw terminal again once the console is gone.
Console::~Console() { run_.console_terminal = nullptr; }

output::Path& Console::Begin() {
  run::CheckCtrlBreak();
  return session_.Current();
}

void Console::SetTextColor(int color) { Begin().SetTextColor(color); }
void Console::SetBackground(int color) { Begin().SetBackground(color); }

void Console::SetWindow(int left, int top, int right, int bottom) {
  Begin().SetWindow(left, top, right, bottom);
}

void Console::Clear() { Begin().Clear(); }
void Console::GoTo(int column, int row) { Begin().GoTo(column, row); }

int Console::Column() { return session_.Current().model().Column(); }
int Console::Row() { return session_.Current().model().Row(); }

void Console::Write(std::string_view text) { Begin().Write(text); }
void Console::WriteLine(std::string_view text) { Begin().WriteLine(text); }
void Console::Write(char c) { Write(std::string_view(&c, 1)); }
void Console::WriteNumber(long value) { Write(run::IntToText(value)); }
void Console::LineEnd() { Begin().LineEnd(); }

// The line editor of the keyboard. With `file_input`, Ctrl-Z or Ctrl-D at the start of the
// line ends the file: "^Z" is shown and the result is false, once the line is ended by its
// Enter, as a Ctrl-Z line from a pipe is read to its end; what is typed between is dropped
// with it, and Backspace takes the "^Z" back. Elsewhere those keys do nothing, like the other
// control keys. The end of the keyboard input stops the program, naming `where`.
bool Console::EditLine(base::String255& line, bool file_input, const base::SourcePlace& where) {
  output::Path& path = Begin();
  line.clear();
  if (!session_.HasTerminal()) {
    if (!ReadPlainLine(session_.standard_input(), STDIN_FILENO, line)) run::KeyboardEndStop(where);
    session_.PlainLineEndAfterRead();
    return true;
  }
  path.ShowNow();
  KeyDecoder decoder;
  bool file_ended = false;  // "^Z" stands at the start of the line
  for (;;) {
    Key key;
    if (!decoder.Next(key)) {
      const int byte = session_.ReadKeyByte(decoder.WaitingAfterEscape());
      if (byte == output::kNoKeyYet) {
        decoder.Timeout();
        path.ShowNow();  // the terminal may have changed its size: shown at once
      } else if (byte < 0) {
        run::KeyboardEndStop(where);
      } else {
        decoder.Feed(static_cast<unsigned char>(byte));
      }
      continue;
    }
    switch (key.kind) {
      case KeyKind::kNone: break;
      case KeyKind::kBreak: run::CtrlBreakStop();
      case KeyKind::kEndOfFile:
        if (!file_input || !line.empty() || file_ended) break;
        path.Write("^Z");
        path.ShowNow();
        file_ended = true;
        break;
      case KeyKind::kEnter:
        path.LineEnd();
        path.ShowNow();
        return !file_ended;
      case KeyKind::kBackspace:
        if (file_ended) {
          path.Backspace();
          path.Backspace();
          path.ShowNow();
          file_ended = false;
        } else if (!line.empty()) {
          line.set_length(line.size() - 1);
          path.Backspace();
          path.ShowNow();
        }
        break;
      case KeyKind::kCharacter:
        if (!file_ended && line.size() < kMaxTypedLine) {
          line.push_back(static_cast<char>(key.character));
          path.Write(std::string_view(reinterpret_cast<const char*>(&key.character), 1));
          path.ShowNow();
        }
        break;
    }
  }
}

base::String255 Console::ReadLine(base::SourcePlace where) {
  base::String255 line;
  EditLine(line, false, where);
  return line;
}

bool Console::IsOwnTerminal(int fd) {
  session_.Current();
  return session_.IsOwnTerminal(fd);
}

bool Console::HasTerminal() {
  session_.Current();
  return session_.HasTerminal();
}

bool NoColorRequested() {
  const char* value = host::Getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

bool Console::ReadFileLine(base::String255& line, base::SourcePlace where) {
  return EditLine(line, true, where);
}

void Console::WriteFileText(std::string_view text) {
  output::Path& path = Begin();
  // Shown once, after the whole piece.
  session_.Hold();
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const base::LineByte line_byte = session_.file_text_line_ends().Take(text[i]);
    if (line_byte == base::LineByte::kText) continue;
    path.Write(text.substr(start, i - start));
    start = i + 1;
    if (line_byte == base::LineByte::kLineEnd) path.LineEnd();
  }
  path.Write(text.substr(start));
  session_.Release();
}

std::optional<long> Console::ReadNumberOrNothing(base::SourcePlace where) {
  for (;;) {
    const base::String255 line = ReadLine(where);
    std::string_view rest = line.view();
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.empty()) continue;  // blanks and line ends are skipped
    // The word up to the next blank, in the range of a 16-bit program's long integer but for
    // its most negative value.
    base::NumberReader number(-2147483647L, 2147483647L);
    for (const char c : rest.substr(0, rest.find_first_of(" \t"))) number.Take(c);
    if (!number.valid()) return std::nullopt;
    return number.value();
  }
}

long Console::ReadNumber(base::SourcePlace where) {
  const std::optional<long> number = ReadNumberOrNothing(where);
  if (!number) {
    run::RunErrorStop(run::error::kInvalidNumber,
                      {"read a number", "", "keyboard", "invalid numeric format"}, where);
  }
  return *number;
}

void Console::Pause(unsigned milliseconds) {
  Begin();
  // A Ctrl-C ends the pause only: what the program does next (a line it decided to write
  // before it paused) is done, and the run stops at its next console operation.
  run::Sleep(milliseconds);
}

void Console::SetCursor(Cursor shape) {
  Begin().SetCursor(shape == Cursor::kHidden ? CursorShape::kHidden : CursorShape::kUnderline);
}

HeldDisplay::HeldDisplay(Console& console) : console_(console) {
  console_.session_.Current();
  console_.session_.Hold();
}

HeldDisplay::~HeldDisplay() { console_.session_.Release(); }

void Console::Suspend() { session_.Current().Suspend(); }
void Console::Resume() { session_.Current().Resume(); }
run::ChildTerminal Console::TerminalForChild() { return session_.ChildTerminalHooks(); }

}  // namespace console
