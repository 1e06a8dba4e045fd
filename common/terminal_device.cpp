#include "terminal_device.hpp"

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

#include "interrupted_call.hpp"
#include "run_error.hpp"
#include "stop.hpp"
#include "terminal_renderer.hpp"
#include "write_all.hpp"

namespace console::device {
namespace {

// How long a lone ESC key waits for the rest of an escape sequence.
constexpr int kEscapeWaitMilliseconds = 50;

int tty = -1;
termios original{};
volatile std::sig_atomic_t raw = 0;
volatile std::sig_atomic_t reset_shape = 0;
volatile std::sig_atomic_t wrote = 0;  // nothing to put back before the first output
volatile std::sig_atomic_t resized = 0;

// What a stop writes last (see SetEnding).
char ending[32];
volatile std::sig_atomic_t ending_length = 0;

// Keys that came in while the terminal was asked something.
std::string typed_ahead;

void OnResize(int) { resized = 1; }

void WriteRaw(std::string_view bytes) {
  dos::WriteAll(tty, bytes);  // when the terminal is gone, nothing more can be shown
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
  if (dos::RetryInterrupted([&] { return tcsetattr(tty, TCSANOW, &mode); }) == 0) raw = 1;
}

void GiveBackAtStop() {
  const bool was_raw = raw;
  GiveBack();
  if (was_raw && wrote && ending_length > 0)
    WriteRaw(std::string_view(ending, static_cast<std::size_t>(ending_length)));
}

}  // namespace

bool Open() {
  tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  if (tcgetattr(tty, &original) != 0) {
    ::close(tty);
    tty = -1;
    return false;
  }
  dos::AddStopHook(GiveBackAtStop);
  struct sigaction action {};
  action.sa_handler = OnResize;
  action.sa_flags = SA_RESTART;  // a resize never cuts a read short
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);
  EnterRaw();
  return true;
}

void Write(std::string_view bytes) {
  if (tty < 0 || bytes.empty()) return;
  wrote = 1;
  WriteRaw(bytes);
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
  const timespec limit{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  for (;;) {
    sigprocmask(SIG_BLOCK, &interrupt, &previous);
    if (dos::CtrlBreakPending()) {
      sigprocmask(SIG_SETMASK, &previous, nullptr);
      dos::CtrlBreakStop();
    }
    if (milliseconds < 0 && resized) {
      sigprocmask(SIG_SETMASK, &previous, nullptr);
      return false;
    }
    pollfd wait{tty, POLLIN, 0};
    const int ready = ::ppoll(&wait, 1, milliseconds < 0 ? nullptr : &limit, &previous);
    const int saved = errno;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (ready < 0 && saved == EINTR) continue;
    return ready != 0;  // an error is left for the read to report
  }
}

// Reads a byte that the wait found without waiting again: a Ctrl-C typed meanwhile flushes the
// terminal's input, and a blocking read would then wait for the next key.
ssize_t ReadWaiting(char& byte) {
  const int flags = ::fcntl(tty, F_GETFL);
  ::fcntl(tty, F_SETFL, flags | O_NONBLOCK);
  const ssize_t got = ::read(tty, &byte, 1);
  const int saved = errno;
  ::fcntl(tty, F_SETFL, flags);
  errno = saved;
  return got;
}

}  // namespace

int ReadByte(bool short_wait) {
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
      dos::CheckCtrlBreak();
      continue;
    }
    if (got < 0) dos::KeyboardReadErrorStop(errno);  // never taken for the end of the input
    return -1;
  }
}

void Size(int& columns, int& rows) {
  winsize size{};
  if (tty >= 0 && ioctl(tty, TIOCGWINSZ, &size) == 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  } else {
    columns = rows = 0;
  }
}

bool AskLeftRightMargins() {
  constexpr int kAnswerWaitMilliseconds = 500;
  if (tty < 0) return false;
  wrote = 1;
  WriteRaw("\x1b[?69$p\x1b[c");
  // The answers are "ESC [ ? 69 ; Ps $ y" (Ps 1 to 3: the mode is there) and
  // "ESC [ ? ... c"; any other byte is a key.
  bool margins = false;
  std::string sequence;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(kAnswerWaitMilliseconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd wait{tty, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char byte;
    const ssize_t got = ReadWaiting(byte);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got != 1) break;
    if (sequence.empty() && byte != '\x1b') {
      typed_ahead += byte;
      continue;
    }
    sequence += byte;
    if (sequence.size() == 2 && byte != '[') {
      typed_ahead += sequence;
      sequence.clear();
    } else if (sequence.size() == 3 && byte != '?') {
      typed_ahead += sequence;
      sequence.clear();
    } else if (sequence.size() > 3 && byte >= 0x40 && byte <= 0x7E) {
      if (byte == 'c') break;
      if (byte == 'y' && sequence.size() == 9 && sequence.compare(3, 3, "69;") == 0)
        margins = sequence[6] >= '1' && sequence[6] <= '3';
      sequence.clear();
    } else if (sequence.size() > 16) {
      typed_ahead += sequence;
      sequence.clear();
    }
  }
  return margins;
}

void SetEnding(std::string_view bytes) {
  ending_length = 0;
  const std::size_t length = std::min(bytes.size(), sizeof ending - 1);
  std::copy_n(bytes.data(), length, ending);
  ending_length = static_cast<std::sig_atomic_t>(length);
}

bool SharedWithStandardOutput() { return IsSameTerminal(STDOUT_FILENO); }

bool IsSameTerminal(int fd) {
  // /dev/tty is a device of its own: a terminal whose session is ours is the controlling one.
  return tty >= 0 && isatty(fd) && tcgetsid(fd) == getsid(0);
}

bool TakeResize() {
  if (!resized) return false;
  resized = 0;
  return true;
}

void GiveBack() {
  if (tty < 0 || !raw) return;
  if (wrote) WriteRaw(kTerminalRestore);
  if (reset_shape) WriteRaw(kCursorShapeRestore);
  tcsetattr(tty, TCSANOW, &original);
  raw = 0;
}

void Reenter() {
  if (tty >= 0 && !raw) EnterRaw();
}

void NoteCursorShapeChanged() { reset_shape = 1; }

}  // namespace console::device
