// The console over the screen model. With a controlling terminal the model is rendered to it
// and the keyboard is read raw from it; with none, written text and line ends go to standard
// error as UTF-8 and the keyboard is standard input, line by line.
#include "console.hpp"

#include <unistd.h>

#include <string>

#include "console_output.hpp"
#include "dos_system.hpp"
#include "keyboard.hpp"
#include "pause.hpp"
#include "run_error.hpp"
#include "screen_model.hpp"
#include "stop.hpp"

namespace console {
namespace {

ScreenModel model;

// Every operation: a pending Ctrl-Break stops first, and the output is set up on first use.
void Begin() {
  dos::CheckCtrlBreak();
  output::Start(model);
}

// Shows what the operation changed.
void Finish() { output::Show(model); }

[[noreturn]] void EndOfKeyboard() { dos::CtrlBreakStop(); }

}  // namespace

void SetTextColor(int color) {
  Begin();
  model.SetTextColor(color);
}

void SetBackground(int color) {
  Begin();
  model.SetBackground(color);
}

void SetWindow(int left, int top, int right, int bottom) {
  Begin();
  output::Positioned(model);
  model.SetWindow(left, top, right, bottom);
  Finish();
}

void Clear() {
  Begin();
  output::Positioned(model);
  output::Cleared();
  model.Clear();
  Finish();
}

void GoTo(int column, int row) {
  Begin();
  output::Positioned(model);
  model.GoTo(column, row);
  Finish();
}

int Column() { return model.Column(); }
int Row() { return model.Row(); }

namespace {

void Put(std::string_view text) {
  for (unsigned char c : text) {
    output::Character(model, c);
    model.Put(c);
  }
}

}  // namespace

void Write(std::string_view text) {
  Begin();
  Put(text);
  Finish();
}

void WriteLine(std::string_view text) {
  Begin();
  Put(text);
  output::LineEnd(model);
  model.LineEnd();
  Finish();
}

void Write(char c) { Write(std::string_view(&c, 1)); }

void WriteNumber(long value) { Write(dos::IntToText(value)); }

void LineEnd() {
  Begin();
  output::LineEnd(model);
  model.LineEnd();
  Finish();
}

namespace {

// The line editor of the keyboard. With `file_input`, Ctrl-Z or Ctrl-D at the start of the
// line ends the file: "^Z" and a line end are shown and the result is false. Elsewhere those
// keys do nothing, like the other control keys.
bool EditLine(dos::String255& line, bool file_input) {
  Begin();
  line.clear();
  if (!output::HasTerminal()) {
    if (!ReadPlainLine(STDIN_FILENO, line)) EndOfKeyboard();
    output::LineEnd(model);
    model.LineEnd();
    Finish();
    return true;
  }
  output::ShowNow(model);
  KeyDecoder decoder;
  for (;;) {
    Key key;
    if (!decoder.Next(key)) {
      const int byte = output::ReadKeyByte(decoder.WaitingAfterEscape());
      if (byte == output::kNoKeyYet) {
        decoder.Timeout();
      } else if (byte < 0) {
        EndOfKeyboard();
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
        Put("^Z");
        [[fallthrough]];
      case KeyKind::kEnter:
        output::LineEnd(model);
        model.LineEnd();
        output::ShowNow(model);
        return key.kind == KeyKind::kEnter;
      case KeyKind::kBackspace:
        if (!line.empty()) {
          line.set_length(line.size() - 1);
          output::Backspace(model);
          model.Backspace();
          output::ShowNow(model);
        }
        break;
      case KeyKind::kCharacter:
        if (line.size() < kMaxTypedLine) {
          line.push_back(static_cast<char>(key.character));
          output::Character(model, key.character);
          model.Put(key.character);
          output::ShowNow(model);
        }
        break;
    }
  }
}

// CR LF written to a file on the console is one line end, even when the two come apart.
bool file_text_after_cr = false;

}  // namespace

dos::String255 ReadLine() {
  dos::String255 line;
  EditLine(line, false);
  return line;
}

bool IsOwnTerminal(int fd) {
  output::Start(model);
  return output::IsOwnTerminal(fd);
}

bool HasTerminal() {
  output::Start(model);
  return output::HasTerminal();
}

bool ReadFileLine(dos::String255& line) { return EditLine(line, true); }

void WriteFileText(std::string_view text) {
  Begin();
  for (unsigned char c : text) {
    const bool after_cr = file_text_after_cr;
    file_text_after_cr = c == '\r';
    if (c == '\r' || (c == '\n' && !after_cr)) {
      output::LineEnd(model);
      model.LineEnd();
    } else if (c != '\n') {
      output::Character(model, c);
      model.Put(c);
    }
  }
  Finish();
}

long ReadNumber() {
  for (;;) {
    const dos::String255 line = ReadLine();
    std::string_view rest = line.view();
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.empty()) continue;  // blanks and line ends are skipped
    const std::size_t end = rest.find_first_of(" \t");
    const auto converted = dos::Val(rest.substr(0, end));
    if (!converted.ok()) {
      dos::RunErrorStop(dos::error::kInvalidNumber,
                        {"read a number", "", "keyboard", "invalid numeric format"});
    }
    return converted.value;
  }
}

void Pause(unsigned milliseconds) {
  Begin();
  Sleep(milliseconds);
  dos::CheckCtrlBreak();
}

void SetCursor(Cursor shape) {
  Begin();
  model.SetCursorShape(shape == Cursor::kHidden ? CursorShape::kHidden : CursorShape::kUnderline);
  Finish();
}

HeldDisplay::HeldDisplay() {
  output::Start(model);
  output::Hold();
}

HeldDisplay::~HeldDisplay() { output::Release(model); }

void Suspend() { output::Suspend(model); }
void Resume() { output::Resume(model); }

}  // namespace console
