// The 80 x 25 colour text console.
//
// Positions are column and row from 1, relative to the current window. Colours are 0 to 15 in
// the usual sixteen-colour order; 16 or more blinks (value mod 16). The console is the
// controlling terminal, apart from standard input and output; with no terminal it writes
// plain text to standard error (the text in UTF-8 and "\n" for every line end, the Enter of a
// line read included; nothing for clearing, positions, colours or the cursor) and reads the
// keyboard from standard input, a line at a time.
// Bytes written are code page 437 characters: they are shown, never obeyed as controls.
// Every operation first honours a pending Ctrl-Break ("^C", line end, exit 255).
#pragma once

#include <optional>
#include <string_view>

#include "base/short_string.hpp"
#include "base/source_place.hpp"
#include "console/console_session.hpp"
#include "files/console_terminal.hpp"
#include "files/run_context.hpp"
#include "run/program_start.hpp"

namespace console {

// The user asked for no colours (NO_COLOR set and not empty): a program with a black and
// white mode takes it.
bool NoColorRequested();

enum class Cursor { kHidden, kUnderline };

// The program's console: its main makes it right after run::StartProgram, for the run `run`
// (which outlives it), and hands it to the procedures that show or ask anything. While it
// lives the stop, the error report, a child program's start and the run's text files on the
// terminal go through it. Nothing is shown and the terminal is left as it is until the first
// console operation.
class Console final : public files::ConsoleTerminal {
 public:
  explicit Console(files::RunContext& run);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void SetTextColor(int color);
  void SetBackground(int color);
  // Left column, top row, right column, bottom row on the whole screen; the cursor goes to
  // the window's top-left corner.
  void SetWindow(int left, int top, int right, int bottom);
  // Fills the window with blanks in the current colours; cursor to its top-left corner.
  void Clear();
  // A position outside the window leaves the cursor where it is.
  void GoTo(int column, int row);
  int Column();  // cursor, relative to the window
  int Row();

  void Write(std::string_view text);
  void Write(char c);
  void WriteNumber(long value);
  // To the first column of the next row, scrolling the window at its bottom.
  void LineEnd();
  // Write and LineEnd in one go (shown at once).
  void WriteLine(std::string_view text = {});

  // One line typed at the keyboard, echoed; backspace deletes; Enter ends it and moves to
  // the next row; at most 126 characters are taken.
  // The end of keyboard input stops the program as Ctrl-Break does; the line on standard
  // error names the caller's source line, `where`.
  base::String255 ReadLine(base::SourcePlace where = base::SourcePlace::current());
  // Skips blanks and line ends, takes one word as a decimal integer and skips the rest of
  // its line; a word that is no number is the run-time error 106, at the caller's line.
  long ReadNumber(base::SourcePlace where = base::SourcePlace::current());
  // The same, but a word that is no number (or does not fit a long integer of 32 bits) is
  // no stop: nothing is returned, and the caller asks again.
  std::optional<long> ReadNumberOrNothing(base::SourcePlace where = base::SourcePlace::current());

  // Standard input or output that is the console's own terminal is the console, as on DOS:
  // a text file on the empty name reads and writes through the two below, not the raw
  // terminal.
  bool IsOwnTerminal(int fd);
  // True when the console is a terminal; false when it is plain text on standard error.
  bool HasTerminal();
  // One line of a file typed at the keyboard, edited as ReadLine; Ctrl-Z or Ctrl-D at the
  // start of a line ends the file ("^Z" is shown): false then.
  bool ReadFileLine(base::String255& line, base::SourcePlace where = base::SourcePlace::current());
  // Text written to a file that is the console: shown as by Write, with CR LF, a lone CR and
  // a lone LF each a line end.
  void WriteFileText(std::string_view text);

  // A Ctrl-C ends the pause without stopping: the run stops at the next console operation.
  void Pause(unsigned milliseconds);

  void SetCursor(Cursor shape);

  // Hands the terminal back (modes, cursor, colours) while a child program runs, and takes it
  // again after. names::RunProgram does this itself, through the pair TerminalForChild gives.
  void Suspend();
  void Resume();
  // What names::RunProgram calls around a child: the console, if it has chosen its path yet,
  // gives the terminal back and takes it again.
  run::ChildTerminal TerminalForChild();

  // The run's text files on the console's terminal.
  bool IsConsoleTerminal(int fd) override { return IsOwnTerminal(fd); }
  bool ReadConsoleLine(base::String255& line, base::SourcePlace where) override {
    return ReadFileLine(line, where);
  }
  void WriteConsoleText(std::string_view text) override { WriteFileText(text); }

 private:
  friend class HeldDisplay;
  // Every operation: a pending Ctrl-Break stops first, and the output is set up on first use.
  output::Path& Begin();
  bool EditLine(base::String255& line, bool file_input, const base::SourcePlace& where);

  files::RunContext& run_;
  output::Session session_;
};

// Holds the console's display while it lives: what the console does meanwhile appears at once
// when the outermost hold ends, so a whole screen is drawn in one go. Reading the keyboard
// shows everything first.
class HeldDisplay {
 public:
  explicit HeldDisplay(Console& console);
  ~HeldDisplay();
  HeldDisplay(const HeldDisplay&) = delete;
  HeldDisplay& operator=(const HeldDisplay&) = delete;

 private:
  Console& console_;
};

}  // namespace console
