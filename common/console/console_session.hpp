// The program's one console's state: it owns the screen model, the three output paths, the
// terminal the stream and the screen share and the display's hold depth. The console that a
// program's main holds (console::Console, console.hpp) makes it; while it lives it is what
// the layers below reach the console through, registered when it is made and cleared when it
// goes: the stop's "^C" echo and the line end before an error report. The output path itself
// is chosen on the first console operation, so a program that never shows anything leaves the
// terminal as it was.
#pragma once

#include <string>

#include "base/line_scanner.hpp"
#include "console/console_output.hpp"
#include "console/plain_path.hpp"
#include "console/screen_model.hpp"
#include "console/screen_path.hpp"
#include "files/run_context.hpp"
#include "run/program_start.hpp"

namespace console::output {

class Session {
 public:
  // `run` outlives the session: the keyboard with no terminal reads its standard input.
  explicit Session(files::RunContext& run);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The path, chosen on first use: the plain text on standard error with no terminal (or one
  // that cannot place its cursor), else the stream at the terminal's cursor.
  Path& Current();
  bool HasTerminal() const { return current_ != nullptr && current_ != &plain_; }
  bool IsOwnTerminal(int fd) const;
  // The line end after a line read with no terminal of the console's own: none is written
  // when standard input is a terminal that echoed the Enter itself.
  void PlainLineEndAfterRead();
  // One key byte from the terminal (see kNoKeyYet); -1 at the end of the keyboard input.
  int ReadKeyByte(bool short_wait);
  files::StandardInput& standard_input() { return run_.standard_input; }

  // While held, changes gather and are shown together at the last release.
  void Hold() { ++hold_depth_; }
  void Release();
  bool held() const { return hold_depth_ > 0; }

  // The line ends of the text written to a file on the console: a CR LF is one, even when
  // the LF comes in the next piece.
  base::LineEnds& file_text_line_ends() { return file_text_line_ends_; }

  // The pair that gives the terminal back around a child program, and takes it again.
  run::ChildTerminal ChildTerminalHooks();

  // What the hooks do, for this console.
  void EchoBreak();
  void EndLineBeforeReport();
  void HandOverForChild();
  void TakeBackAfterChild();

 private:
  // The path chosen, once the stream's hand-over to the screen is followed; null before the
  // first use.
  Path* Chosen();

  files::RunContext& run_;
  ScreenModel model_;
  Path* current_ = nullptr;
  PlainPath plain_{*this, model_};
  Terminal terminal_;
  ScreenPath screen_{*this, model_, terminal_};
  StreamPath stream_{*this, model_, terminal_, screen_};
  int hold_depth_ = 0;
  base::LineEnds file_text_line_ends_;
};

}  // namespace console::output
