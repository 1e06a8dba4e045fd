#include "console/terminal_device.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

#include "console/terminal_renderer.hpp"
#include "console/terminal_replies.hpp"
#include "host/interrupted_call.hpp"
#include "host/system_calls.hpp"
#include "host/write_all.hpp"
#include "run/run_error.hpp"
#include "run/stop.hpp"

namespace console::device {
namespace {

// How long a lone ESC key waits for the rest of an escape sequence.
constexpr int kEscapeWaitMilliseconds = 50;

int tty = -1;
termios original{};
// The modes may be the program's: set once raw mode was asked for, even when that failed.
volatile std::sig_atomic_t raw = 0;
volatile std::sig_atomic_t reset_shape = 0;
volatile std::sig_atomic_t wrote = 0;       // nothing to put back before the first output
volatile std::sig_atomic_t unrestored = 0;  // written to since the last restore
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t continued = 0;
// A job control stop that came while bytes were being written waits for the write's end, so
// that the restore never lands inside a sequence.
volatile std::sig_atomic_t writing = 0;
volatile std::sig_atomic_t stop_waiting = 0;

// What a stop writes last (see SetEnding), and what puts colours and cursor back (see Open).
char ending[32];
volatile std::sig_atomic_t ending_length = 0;
char restore[32];
volatile std::sig_atomic_t restore_length = 0;

void Keep(std::string_view bytes, char (&buffer)[32], volatile std::sig_atomic_t& length) {
  length = 0;
  const std::size_t kept = std::min(bytes.size(), sizeof buffer - 1);
  std::copy_n(bytes.data(), kept, buffer);
  length = static_cast<std::sig_atomic_t>(kept);
}

void OnResize(int) { resized = 1; }

void WriteRaw(std::string_view bytes) {
  host::WriteAll(tty, bytes);  // when the terminal is gone, nothing more can be shown
}

// What puts the terminal's colours and cursor back: a write that fails is tried twice more
// for the rest, as the modes are, so that one failure does not leave the shell in the
// program's colours.
void WriteRestore(std::string_view bytes) {
  for (int attempt = 0; attempt < 3 && !bytes.empty(); ++attempt) {
    const host::WriteOutcome outcome = host::WriteAll(tty, bytes);
    if (outcome.complete) return;
    bytes.remove_prefix(outcome.written);
  }
}

// Sets the terminal's modes; a call cut short by a signal is made again, and one that fails is
// tried twice more before the modes are left as they are.
bool SetModes(const termios& mode) {
  for (int failures = 0; failures < 3;) {
    if (host::Tcsetattr(tty, TCSANOW, &mode) == 0) return true;
    if (errno != EINTR) ++failures;
  }
  return false;
}

void EnterRaw() {
  termios mode = original;
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  // Ctrl-C stays the interrupt key (Ctrl-Break); the suspend and quit keys do nothing.
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  raw = 1;
  SetModes(mode);
}

// Gives the terminal back and writes what puts the shell on a line of its own.
void GiveBackAndEnd() {
  const bool was_ours = raw || unrestored;
  GiveBack();
  if (was_ours && wrote && ending_length > 0)
    WriteRaw(std::string_view(ending, static_cast<std::size_t>(ending_length)));
}

void OnStopSignal(int);

void CatchStopSignal() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  host::Sigaction(SIGTSTP, &action, nullptr);
}

// Job control stops the program: the terminal goes back to the shell as at a stop, the
// program stops as it would have by default, and once continued it takes the terminal again.
// In a process group that no shell controls the system drops the stop, and the program goes
// straight on.
void StopForJobControl() {
  const int saved_errno = errno;
  const bool was_raw = raw;
  GiveBackAndEnd();
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  host::Sigaction(SIGTSTP, &by_default, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  host::Raise(SIGTSTP);
  host::Sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stopped here until SIGCONT
  CatchStopSignal();
  if (was_raw) EnterRaw();  // not while a child program has the terminal
  continued = 1;
  errno = saved_errno;
}

void OnStopSignal(int) {
  if (writing) {
    stop_waiting = 1;
    return;
  }
  StopForJobControl();
}

}  // namespace

bool Open(std::string_view restore_bytes) {
  tty = host::Open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  if (host::Tcgetattr(tty, &original) != 0) {
    host::Close(tty);
    tty = -1;
    return false;
  }
  Keep(restore_bytes, restore, restore_length);
  run::AddStopHook(GiveBackAndEnd);
  struct sigaction action {};
  action.sa_handler = OnResize;
  action.sa_flags = SA_RESTART;  // a resize never cuts a read short
  sigemptyset(&action.sa_mask);
  host::Sigaction(SIGWINCH, &action, nullptr);
  CatchStopSignal();
  EnterRaw();
  return true;
}

void Write(std::string_view bytes) {
  if (tty < 0 || bytes.empty()) return;
  writing = 1;
  wrote = 1;
  unrestored = 1;
  WriteRaw(bytes);
  writing = 0;
  if (stop_waiting) {
    stop_waiting = 0;
    StopForJobControl();
  }
}

namespace {

// Waits until a byte can be read, or for `milliseconds` (-1: for ever): false when none came.
// A Ctrl-C noted before or during the wait stops the program. The interrupt is blocked from
// the check until the wait begins, so one that comes in between cannot leave the program
// waiting for a key.
// A wait without a limit also ends, with false, when the terminal changes its size: the
// screen is shown at its new size at once, not only at the next key.
bool WaitForByte(int milliseconds) {
  sigset_t interrupt, previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigaddset(&interrupt, SIGWINCH);
  sigaddset(&interrupt, SIGTSTP);
  const timespec limit{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  for (;;) {
    host::Sigprocmask(SIG_BLOCK, &interrupt, &previous);
    if (run::CtrlBreakPending()) {
      host::Sigprocmask(SIG_SETMASK, &previous, nullptr);
      run::CtrlBreakStop();
    }
    if (milliseconds < 0 && (resized || continued)) {
      host::Sigprocmask(SIG_SETMASK, &previous, nullptr);
      return false;
    }
    pollfd wait{tty, POLLIN, 0};
    const int ready = host::Ppoll(&wait, 1, milliseconds < 0 ? nullptr : &limit, &previous);
    const int saved = errno;
    host::Sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (ready < 0 && saved == EINTR) continue;
    return ready != 0;  // an error is left for the read to report
  }
}

// Reads a byte that the wait found without waiting again: a Ctrl-C typed meanwhile flushes the
// terminal's input, and a blocking read would then wait for the next key.
ssize_t ReadWaiting(char& byte) {
  const int flags = host::Fcntl(tty, F_GETFL);
  host::Fcntl(tty, F_SETFL, flags | O_NONBLOCK);
  const ssize_t got = host::Read(tty, &byte, 1);
  const int saved = errno;
  host::Fcntl(tty, F_SETFL, flags);
  errno = saved;
  return got;
}

}  // namespace

int ReadByte(bool short_wait, std::string& typed_ahead) {
  if (!typed_ahead.empty()) {
    const auto byte = static_cast<unsigned char>(typed_ahead.front());
    typed_ahead.erase(0, 1);
    return byte;
  }
  for (;;) {
    if (!WaitForByte(short_wait ? kEscapeWaitMilliseconds : -1)) return kNoByteYet;
    char byte;
    const ssize_t got = ReadWaiting(byte);
    if (got == 1) return static_cast<unsigned char>(byte);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      run::CheckCtrlBreak();
      continue;
    }
    if (got < 0) run::KeyboardReadErrorStop(errno);  // never taken for the end of the input
    return -1;
  }
}

void Size(int& columns, int& rows) {
  winsize size{};
  if (tty >= 0 && host::Ioctl(tty, TIOCGWINSZ, &size) == 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  } else {
    columns = rows = 0;
  }
}

bool AskLeftRightMargins(std::string& typed_ahead) {
  constexpr int kAnswerWaitMilliseconds = 500;
  if (tty < 0) return false;
  wrote = 1;
  WriteRaw("\x1b[?69$p\x1b[c");
  ReplyReader replies;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMilliseconds);
  while (!replies.done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wait{tty, POLLIN, 0};
    const int ready = host::Poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char byte;
    const ssize_t got = ReadWaiting(byte);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got != 1) break;
    replies.Take(byte);
  }
  typed_ahead += replies.keys();
  return replies.margins();
}

void SetEnding(std::string_view bytes) { Keep(bytes, ending, ending_length); }

bool SharedWithStandardOutput() { return IsSameTerminal(STDOUT_FILENO); }

bool IsSameTerminal(int fd) {
  // /dev/tty is a device of its own: a terminal whose session is ours is the controlling one.
  return tty >= 0 && host::Isatty(fd) && host::Tcgetsid(fd) == host::Getsid(0);
}

bool TakeResize() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool TakeContinued() {
  if (!continued) return false;
  continued = 0;
  return true;
}

void GiveBack() {
  if (tty < 0) return;
  // Written whenever the program wrote, even when raw mode could not be set again after a
  // child program: its colours and hidden cursor are on the terminal all the same.
  // Noted as restored only once written: a stop that comes during these writes (a hang-up
  // as the terminal goes to a child program) writes them itself before the program ends.
  if (unrestored) {
    WriteRestore(std::string_view(restore, static_cast<std::size_t>(restore_length)));
    if (reset_shape) WriteRestore(kCursorShapeRestore);
    unrestored = 0;
  }
  if (raw) {
    SetModes(original);
    raw = 0;
  }
}

void Reenter() {
  if (tty >= 0 && !raw) EnterRaw();
}

void NoteCursorShapeChanged() { reset_shape = 1; }

}  // namespace console::device
