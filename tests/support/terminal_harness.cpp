/*
 * Runs a program on a pseudo-terminal and keeps a libvterm screen of what it shows, so that text,
 * colours and cursor can be checked. Bytes go from Pump through Feed to ShowOnEmulator, and the
 * emulator's replies return through Answer and Type as if typed. Nothing reads in the background:
 * the screen advances only while a waiting method pumps. ScreenReplay feeds saved output to an
 * emulator of its own, step by step, without a program. Columns and rows count from 1 throughout,
 * where libvterm counts from 0.
 */
#include "terminal_harness.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "program_runner.hpp"

namespace testing_support {
namespace {

// ANSI colour order (red first) to the programs' order (blue first).
constexpr int kDosOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Gives -1 for the terminal's default colour and -100 for one outside the 16 indexed colours. Bit
// 3 of the index is brightness and stays as it is: index 9 is 1 in its low bits, which maps to 4,
// and plus 8 gives 12.
int DosColor(const VTermColor& color, bool background) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&color) : VTERM_COLOR_IS_DEFAULT_FG(&color)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&color)) return -100;  // never sent by the console
  const int index = color.indexed.idx;
  if (index >= 16) return -100;
  return kDosOrder[index & 7] + (index & 8);
}

// Each branch puts the high bits in the lead byte and six bits in each byte after it: U+2500
// becomes E2 94 80.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

using Clock = std::chrono::steady_clock;

TerminalCell ReadCell(VTermScreen* screen, int column, int row) {
  VTermScreenCell cell{};
  VTermPos pos{row - 1, column - 1};
  vterm_screen_get_cell(screen, pos, &cell);
  TerminalCell out;
  // A cell never written holds 0 and reads as a blank. Of a character with combining marks, the
  // first code point alone is kept.
  out.character = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  out.foreground = DosColor(cell.fg, false);
  out.background = DosColor(cell.bg, true);
  out.blink = cell.attrs.blink != 0;
  out.bold = cell.attrs.bold != 0;
  return out;
}

// Trailing blanks are cut, so an empty row gives "" and a comparison need not know the screen's
// width.
std::string ReadRow(VTermScreen* screen, int columns, int row) {
  std::string text;
  for (int column = 1; column <= columns; ++column)
    AppendUtf8(text, ReadCell(screen, column, row).character);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

struct TerminalSession::Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  // The screen belongs to the VTerm and is freed with it.
  ~Emulator() {
    if (vt != nullptr) vterm_free(vt);
  }
};

namespace {

int OnTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* session = static_cast<TerminalSession*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) session->cursor_visible_ = value->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) session->cursor_shape_ = value->number;
  if (prop == VTERM_PROP_CURSORBLINK) session->cursor_blink_ = value->boolean != 0;
  return 1;
}

// libvterm keeps a pointer to this table, so it must outlive every session. They can share it
// because each registers itself as the user pointer.
VTermScreenCallbacks callbacks = [] {
  VTermScreenCallbacks c{};
  c.settermprop = OnTermProp;
  return c;
}();

}  // namespace

void OnEmulatorOutput(const char* bytes, std::size_t length, void* user) {
  static_cast<TerminalSession*>(user)->Answer(bytes, length);
}

TerminalSession::TerminalSession(const TerminalOptions& options)
    : emulator_(std::make_unique<Emulator>()),
      columns_(options.columns),
      rows_(options.rows),
      left_right_margins_(options.left_right_margins) {
  emulator_->vt = vterm_new(rows_, columns_);
  vterm_set_utf8(emulator_->vt, 1);
  emulator_->screen = vterm_obtain_screen(emulator_->vt);
  vterm_screen_set_callbacks(emulator_->screen, &callbacks, this);
  // The reset reports the starting cursor properties through the callback, so it comes after the
  // registration.
  vterm_screen_reset(emulator_->screen, 1);
  if (!options.shown_before.empty())
    vterm_input_write(emulator_->vt, options.shown_before.data(), options.shown_before.size());
  // Answers go back as the terminal's input, once the program runs.
  vterm_output_set_callback(emulator_->vt, OnEmulatorOutput, this);

  std::vector<std::string> argv_strings{
      options.program.find('/') == std::string::npos ? BinPath(options.program) : options.program};
  argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
  // A UTF-8 xterm, as the console's bytes are made for, unless a test says otherwise.
  std::map<std::string, std::string> env = {{"PATH", "/usr/bin:/bin"},
                                            {"TERM", "xterm-256color"},
                                            {"LC_ALL", "C.UTF-8"},
                                            {"TOOLKIT_PAUSE_SCALE", "0"}};
  // Assigning into the map replaces a default, so each name reaches the program once, with the
  // test's value.
  for (const auto& [name, value] : options.env) env[name] = value;
  std::vector<std::string> env_strings;
  for (const auto& [name, value] : env) env_strings.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns_);
  size.ws_row = static_cast<unsigned short>(rows_);
  // The child gets the terminal as its controlling one and as descriptors 0, 1 and 2, with the
  // size already set when the program first asks for it.
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    // Standard input alone is replaced; output, errors and the controlling terminal stay on the
    // pseudo-terminal.
    if (!options.stdin_path.empty()) {
      const int input = open(options.stdin_path.c_str(), O_RDONLY);
      if (input < 0 || dup2(input, 0) < 0) _exit(126);
      close(input);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // With no program started, Pump then returns false at once and WaitExit does not wait.
  if (pid_ < 0) ended_ = output_closed_ = true;
}

TerminalSession::~TerminalSession() {
  if (running()) {
    ::kill(pid_, SIGKILL);
    int status;
    // The killed child is reaped here, so it does not stay behind as a zombie.
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) close(master_);
}

// A write may take a part of the keys, so the rest is sent in further rounds. After HangUp, or
// when a write fails, the remaining keys are dropped.
void TerminalSession::Type(std::string_view keys) {
  while (!keys.empty() && master_ >= 0) {
    const ssize_t put = ::write(master_, keys.data(), keys.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    keys.remove_prefix(static_cast<std::size_t>(put));
  }
}

void TerminalSession::Answer(const char* bytes, std::size_t length) {
  Type(std::string_view(bytes, length));
}

namespace {

// What a terminal without left and right margins neither answers nor obeys.
constexpr std::string_view kMarginSequences[] = {"\x1b[?69$p", "\x1b[?69h"};

}  // namespace

void TerminalSession::Feed(const char* bytes, std::size_t length) {
  // The record keeps every byte the program wrote, including the margin sequences that are hidden
  // from the emulator below.
  output_.append(bytes, length);
  if (left_right_margins_) {
    ShowOnEmulator(bytes, length);
    return;
  }
  std::string text = held_back_ + std::string(bytes, length);
  held_back_.clear();
  for (const std::string_view hidden : kMarginSequences) {
    for (std::size_t at; (at = text.find(hidden)) != std::string::npos;)
      text.erase(at, hidden.size());
  }
  // A sequence cut at the end of this piece is finished by the next one.
  if (const std::size_t esc = text.rfind('\x1b');
      esc != std::string::npos && text.size() - esc < kMarginSequences[0].size()) {
    // A tail that could still become a hidden sequence waits for the next piece. If one piece ends
    // in ESC [?6 and the next starts with 9h, the two join and are erased; if something else
    // follows, the held bytes are shown with it.
    const std::string_view tail = std::string_view(text).substr(esc);
    for (const std::string_view hidden : kMarginSequences) {
      if (hidden.substr(0, tail.size()) == tail) {
        // The tail is a view into text, so it is copied before the erase.
        held_back_ = std::string(tail);
        text.erase(esc);
        break;
      }
    }
  }
  ShowOnEmulator(text.data(), text.size());
}

void TerminalSession::ShowOnEmulator(const char* bytes, std::size_t length) {
  std::size_t shown = 0;
  // While a moment is watched for, the output goes in a byte at a time until it came.
  for (; watched_ != nullptr && !watched_held_ && shown < length; ++shown) {
    vterm_input_write(emulator_->vt, bytes + shown, 1);
    // Once true this stays true, even if later bytes of the same piece change the screen again;
    // the rest then goes in at once.
    watched_held_ = (*watched_)();
  }
  if (shown < length) vterm_input_write(emulator_->vt, bytes + shown, length - shown);
}

// Returns false when no more output can come. A timeout or an interrupted read gives true, so
// callers must keep their own deadline.
bool TerminalSession::Pump(int timeout_ms) {
  if (output_closed_ || master_ < 0) return false;
  pollfd wait{master_, POLLIN, 0};
  const int ready = ::poll(&wait, 1, timeout_ms);
  if (ready <= 0) return true;
  char buffer[4096];
  const ssize_t got = ::read(master_, buffer, sizeof buffer);
  if (got > 0) {
    Feed(buffer, static_cast<std::size_t>(got));
    return true;
  }
  if (got < 0 && errno == EINTR) return true;
  output_closed_ = true;  // EIO: every holder of the terminal has closed it
  return false;
}

// The condition is asked before any reading and then between pieces of up to 4096 bytes, so a
// state that comes and goes within one piece is missed; WaitUntilSeen catches it. When the output
// closes, the condition is asked a last time.
bool TerminalSession::WaitUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    if (!Pump(20)) return done();
  }
}

bool TerminalSession::WaitUntilSeen(const std::function<bool()>& seen, double seconds) {
  watched_ = &seen;
  watched_held_ = seen();
  const bool held = WaitUntil([&] { return watched_held_; }, seconds);
  // The pointer leads to the caller's function and must not outlive this call.
  watched_ = nullptr;
  return held;
}

bool TerminalSession::WaitForText(std::string_view text, int row, double seconds) {
  return WaitUntil(
      [&] {
        // Row 0 or less searches the whole screen.
        if (row > 0) return RowText(row).find(text) != std::string::npos;
        return ScreenText().find(text) != std::string::npos;
      },
      seconds);
}

bool TerminalSession::WaitForCursor(int column, int row, double seconds) {
  return WaitUntil([&] { return CursorColumn() == column && CursorRow() == row; }, seconds);
}

// Quiet is measured from the last growth of the output, in steps of up to 20 ms. Closed output
// returns at once.
void TerminalSession::Settle(int quiet_ms) {
  std::size_t seen = output_.size();
  auto quiet_since = Clock::now();
  for (;;) {
    if (!Pump(20)) return;
    if (output_.size() != seen) {
      seen = output_.size();
      quiet_since = Clock::now();
    } else if (Clock::now() - quiet_since >= std::chrono::milliseconds(quiet_ms)) {
      return;
    }
  }
}

namespace {

// A process's state letter from /proc/PID/stat (after the name, which may hold blanks).
char StateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return '?';
  // The name may itself hold a closing parenthesis, so the last one counts: in "12 (a) b) S 1" the
  // state is two places after it.
  const std::size_t name_end = line.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= line.size() ? '?' : line[name_end + 2];
}

// The system call a sleeping process sleeps in, from /proc/PID/syscall: -1 while it runs,
// -2 when that cannot be read (where /proc hides it from this user only the state is known).
long AsleepIn(pid_t pid) {
  std::ifstream calls("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  if (!(calls >> first)) return -2;
  if (first == "running") return -1;
  return std::strtol(first.c_str(), nullptr, 10);
}

}  // namespace

char TerminalSession::ForegroundState() const {
  if (master_ < 0) return '?';
  // The foreground group's number is its leader's process id, so the state read is the leader's.
  const pid_t group = tcgetpgrp(master_);
  return group > 0 ? StateOf(group) : '?';
}

bool TerminalSession::WaitUntilAsleepIn(std::initializer_list<long> calls, double seconds) {
  return WaitUntil(
      [&] {
        if (master_ < 0) return false;
        const pid_t group = tcgetpgrp(master_);
        if (group <= 0 || StateOf(group) != 'S') return false;
        const long call = AsleepIn(group);
        // The call is unknown here, so the sleeping state alone has to do.
        if (call == -2) return true;
        for (const long wanted : calls) {
          if (call == wanted) return true;
        }
        return false;
      },
      seconds);
}

bool TerminalSession::WaitUntilWaitingForKey(double seconds) {
  // The console's wait for a key (ppoll), or a read of the keyboard in line mode.
  return WaitUntilAsleepIn({SYS_ppoll, SYS_poll, SYS_pselect6, SYS_read}, seconds);
}

bool TerminalSession::WaitUntilPausing(double seconds) {
  return WaitUntilAsleepIn({SYS_clock_nanosleep, SYS_nanosleep}, seconds);
}

// Returns the exit code, -1 when a signal ended the program, or -2 when the time ran out and it
// still runs. Output is pumped meanwhile, since a program blocked on a full terminal could not
// exit.
int TerminalSession::WaitExit(double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (!ended_) {
    Pump(20);
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      ended_ = true;
      if (WIFEXITED(status)) {
        exit_code_ = WEXITSTATUS(status);
      } else {
        exit_code_ = -1;
        signal_ = WTERMSIG(status);
      }
    } else if (Clock::now() >= deadline) {
      return -2;
    }
  }
  while (Pump(20) && !output_closed_) {
    // the rest of what it wrote
    pollfd wait{master_, POLLIN, 0};
    // A process left in the background can hold the terminal open, so the end is when nothing is
    // waiting, not just when the output closes.
    if (::poll(&wait, 1, 0) <= 0) break;
  }
  return exit_code_;
}

// Closing the master hangs the terminal up, which brings SIGHUP to the session. The program is not
// reaped here; WaitExit can still collect it.
void TerminalSession::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  output_closed_ = true;
}

void TerminalSession::Kill(int signal_number) {
  if (running()) ::kill(pid_, signal_number);
}

void TerminalSession::SignalForeground(int signal_number) {
  if (master_ < 0) return;
  const pid_t group = tcgetpgrp(master_);
  // The negative number signals the whole foreground group, as Ctrl-C on a terminal does, whereas
  // Kill reaches just the process that was started.
  if (group > 0) ::kill(-group, signal_number);
}

void TerminalSession::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  // The emulator changes first, so that the redraw the program makes on SIGWINCH lands on a screen
  // of the new size.
  vterm_set_size(emulator_->vt, rows, columns);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
}

TerminalCell TerminalSession::Cell(int column, int row) const {
  return ReadCell(emulator_->screen, column, row);
}

std::string TerminalSession::RowText(int row) const {
  return ReadRow(emulator_->screen, columns_, row);
}

std::string TerminalSession::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += RowText(row) + "\n";
  return text;
}

int TerminalSession::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vt), &pos);
  return pos.col + 1;
}

int TerminalSession::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(emulator_->vt), &pos);
  return pos.row + 1;
}

// True when both line input and echo are on, as in a terminal's usual state; after HangUp the
// answer is false. Asking the master gives the modes the program set on its side.
bool TerminalSession::ModesCanonical() const {
  termios mode{};
  if (master_ < 0 || tcgetattr(master_, &mode) != 0) return false;
  return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0;
}

ScreenReplay::ScreenReplay(std::string output, int columns, int rows)
    : emulator_(std::make_unique<TerminalSession::Emulator>()),
      output_(std::move(output)),
      columns_(columns) {
  // No callbacks are set, so replies to queries in the saved output go nowhere. The screen stays
  // blank until the first advance.
  emulator_->vt = vterm_new(rows, columns);
  vterm_set_utf8(emulator_->vt, 1);
  emulator_->screen = vterm_obtain_screen(emulator_->vt);
  vterm_screen_reset(emulator_->screen, 1);
}

// Emulator is a complete type in this file, which the unique_ptr needs to delete it.
ScreenReplay::~ScreenReplay() = default;

// Each step runs up to the next escape, so the condition is asked between sequences: "ab" ESC
// "[1mcd" goes in as "ab", then the rest. A later call goes on from where this one stopped and
// never goes back.
bool ScreenReplay::AdvanceUntil(const std::function<bool()>& done) {
  for (;;) {
    if (done()) return true;
    if (fed_ >= output_.size()) return false;
    // The search starts one past fed_, because after the first step fed_ is itself at an escape
    // and would be found again.
    std::size_t end = output_.find('\x1b', fed_ + 1);
    if (end == std::string::npos) end = output_.size();
    vterm_input_write(emulator_->vt, output_.data() + fed_, end - fed_);
    fed_ = end;
  }
}

bool ScreenReplay::AdvanceToText(std::string_view text, int row) {
  return AdvanceUntil([&] { return RowText(row).find(text) != std::string::npos; });
}

TerminalCell ScreenReplay::Cell(int column, int row) const {
  return ReadCell(emulator_->screen, column, row);
}

std::string ScreenReplay::RowText(int row) const {
  return ReadRow(emulator_->screen, columns_, row);
}

}  // namespace testing_support
