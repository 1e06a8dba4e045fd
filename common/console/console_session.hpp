// The program's one console: made at program start (console::Start), it owns the screen
// model, the three output paths, the terminal the stream and the screen share and the
// display's hold depth. When it is made it registers, once, what the layers below reach it
// through: the stop's "^C" echo, the line end before an error report, the hand-over of the
// terminal to a child program, and the text files on its terminal. The output path itself is
// chosen on the first console operation, so a program that never shows anything leaves the
// terminal as it was.
#pragma once

#include "console_output.hpp"
#include "console_terminal.hpp"
#include "run_context.hpp"
#include "program_start.hpp"
#include "plain_path.hpp"
#include "screen_model.hpp"
#include "screen_path.hpp"

namespace console::output {

class Session final : public dos::ConsoleTerminal {
 public:
  Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The path, chosen on first use: the plain text on standard error with no terminal (or one
  // that cannot place its cursor), else the stream at the terminal's cursor.
  Path& Current();
  bool HasTerminal() const { return current_ != nullptr && current_ != &plain_; }
  bool IsOwnTerminal(int fd) const;
  void PlainLineEndAfterRead();

  void Hold() { ++hold_depth_; }
  void Release();
  bool held() const { return hold_depth_ > 0; }

  // A CR written to a file on the console, so that the LF after it, in the next piece, ends
  // no second line. Returns what the previous byte was.
  bool NoteFileTextByte(char c) {
    const bool after_cr = file_text_after_cr_;
    file_text_after_cr_ = c == '\r';
    return after_cr;
  }

  // Keys the terminal's answers came between, read before any new one.
  std::string& typed_ahead() { return terminal_.typed_ahead; }

  // The run the console belongs to: its text files on the console's terminal reach the
  // console through it, and the keyboard with no terminal reads its standard input.
  void Attach(dos::RunContext& run);
  dos::StandardInput& standard_input() {
    return run_ != nullptr ? run_->standard_input : own_input_;
  }

  bool IsConsoleTerminal(int fd) override;
  bool ReadConsoleLine(dos::String255& line, dos::SourcePlace where) override;
  void WriteConsoleText(std::string_view text) override;

  // What the hooks do, for the console that exists.
  void EchoBreak();
  void EndLineBeforeReport();
  void HandOverForChild();
  void TakeBackAfterChild();

 private:
  // The path chosen, once the stream's hand-over to the screen is followed; null before the
  // first use.
  Path* Chosen();

  ScreenModel model_;
  Path* current_ = nullptr;
  PlainPath plain_{model_};
  Terminal terminal_;
  ScreenPath screen_{model_, terminal_};
  StreamPath stream_{model_, terminal_, screen_};
  dos::RunContext* run_ = nullptr;
  dos::StandardInput own_input_;  // standard input's, until the console is given a run
  int hold_depth_ = 0;
  bool file_text_after_cr_ = false;
};

// The pair that gives the terminal back around a child program, and takes it again.
dos::ChildTerminal ChildTerminalHooks();

// The console, made on the first call.
Session& TheSession();

}  // namespace console::output
