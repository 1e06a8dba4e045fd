// Runs a built program on a pseudo-terminal of its own (80 x 25 unless told), types keys into
// it, and keeps what it shows in a terminal emulator, so tests can look at every cell: its
// character, colours and blinking, and at the cursor.
//
// Colours are given in the programs' own numbering (0 black, 1 blue, 4 red, ... 15 white),
// -1 for the terminal's own colour.
#pragma once

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct TerminalOptions {
  std::string program;  // a name in the build's bin directory, or a path
  std::vector<std::string> args;
  std::string cwd;
  std::map<std::string, std::string> env;  // added to a small clean environment
  int columns = 80;
  int rows = 25;
  std::string shown_before;  // fed to the emulator first, as a shell's output would be
  // The emulator answers the program's questions (device attributes, mode reports). Without
  // left and right margins it neither reports nor obeys the mode that turns them on.
  bool left_right_margins = true;
  std::string stdin_path;  // standard input from this file instead of the terminal
};

struct TerminalCell {
  char32_t character = U' ';
  int foreground = -1;
  int background = -1;
  bool blink = false;
  bool bold = false;
};

class TerminalSession {
 public:
  explicit TerminalSession(const TerminalOptions& options);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Sends bytes as typed keys.
  void Type(std::string_view keys);

  // Takes the program's output until `done` holds, the program ends, or `seconds` pass;
  // true when `done` held.
  bool WaitUntil(const std::function<bool()>& done, double seconds = 10);
  // Like WaitUntil, but `seen` is asked after every byte of output, not only once a read's
  // worth is shown: true when it held at some moment, even one that later output taken in the
  // same read covered again (a program that answers at once and puts the cursor back where
  // it stood, all within one read).
  bool WaitUntilSeen(const std::function<bool()>& seen, double seconds = 10);
  // Until the text (UTF-8) is shown on row `row`, or anywhere with row 0.
  bool WaitForText(std::string_view text, int row = 0, double seconds = 10);
  // Until the cursor stands at the column and row.
  bool WaitForCursor(int column, int row, double seconds = 10);
  // Takes output until none came for `quiet_ms` (or the program ended). Only for showing
  // screens (make demo): a test waits for what it can see instead.
  void Settle(int quiet_ms = 150);
  // Takes output until the program in the terminal's foreground (the job a shell runs there,
  // or the program itself) sleeps in one of the system calls given, as /proc shows it; false
  // when it did not within `seconds` or ended.
  bool WaitUntilAsleepIn(std::initializer_list<long> calls, double seconds = 10);
  // ...in its wait for a key: everything before the question is written.
  bool WaitUntilWaitingForKey(double seconds = 10);
  // ...in a pause.
  bool WaitUntilPausing(double seconds = 10);
  // The process state letter of the foreground program ('S' asleep, 'T' stopped, ...), or
  // '?' when there is none.
  char ForegroundState() const;

  // Takes the output to the end and waits for the program: its exit code, or -1 when a
  // signal ended it (signal() tells which), or -2 when it did not end in `seconds`.
  int WaitExit(double seconds = 10);
  int signal() const { return signal_; }
  bool running() const { return pid_ > 0 && !ended_; }
  pid_t pid() const { return pid_; }  // the program's process, for a look at its state in /proc
  // Closes the terminal, as a hang-up does.
  void HangUp();
  // Sends a signal to the program.
  void Kill(int signal_number);
  // Sends a signal to the terminal's foreground process group, as its Ctrl-Z or Ctrl-C
  // would: the job a shell on the terminal runs now.
  void SignalForeground(int signal_number);
  // Changes the terminal's size, as a window resize does (the program gets SIGWINCH).
  void Resize(int columns, int rows);

  TerminalCell Cell(int column, int row) const;  // from 1
  std::string RowText(int row) const;            // UTF-8, trailing blanks dropped
  std::string ScreenText() const;                // every row, "\n" after each
  int CursorColumn() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursor_visible_; }
  int CursorShape() const { return cursor_shape_; }  // 1 block, 2 underline, 3 bar
  bool CursorBlinks() const { return cursor_blink_; }
  // Every byte the program wrote.
  const std::string& Output() const { return output_; }
  // The terminal's modes now, as the program leaves them (from the pty): true when the line
  // discipline is back to canonical input with echo.
  bool ModesCanonical() const;

  struct Emulator;

 private:
  bool Pump(int timeout_ms);  // false at the end of the output
  void Feed(const char* bytes, std::size_t length);
  void ShowOnEmulator(const char* bytes, std::size_t length);
  void Answer(const char* bytes, std::size_t length);
  friend void OnEmulatorOutput(const char* bytes, std::size_t length, void* user);

  std::unique_ptr<Emulator> emulator_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  bool output_closed_ = false;
  int exit_code_ = -2;
  int signal_ = 0;
  std::string output_;
  int columns_, rows_;
  bool left_right_margins_ = true;
  std::string held_back_;  // the start of a sequence that may be one to hide from the emulator
  // What WaitUntilSeen watches for, and whether it has held since the watch began.
  const std::function<bool()>* watched_ = nullptr;
  bool watched_held_ = false;

 public:
  // Set from the emulator's callbacks.
  bool cursor_visible_ = true;
  int cursor_shape_ = 1;
  bool cursor_blink_ = true;
};

// Plays a program's output again from its start, a piece at a time (each escape sequence
// begins a piece), and stops at the first point where a condition holds: for what is shown
// only for a moment, such as a message between two clears when pauses are skipped.
class ScreenReplay {
 public:
  explicit ScreenReplay(std::string output, int columns = 80, int rows = 25);
  ~ScreenReplay();
  ScreenReplay(const ScreenReplay&) = delete;
  ScreenReplay& operator=(const ScreenReplay&) = delete;

  // Goes on from where it stands until `done` holds; false when the output ran out first.
  bool AdvanceUntil(const std::function<bool()>& done);
  // Until the text (UTF-8) is shown on row `row`.
  bool AdvanceToText(std::string_view text, int row);

  TerminalCell Cell(int column, int row) const;  // from 1
  std::string RowText(int row) const;            // UTF-8, trailing blanks dropped

 private:
  std::unique_ptr<TerminalSession::Emulator> emulator_;
  std::string output_;
  std::size_t fed_ = 0;
  int columns_;
};

}  // namespace testing_support
