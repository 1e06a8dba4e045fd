#include "console/keyboard.hpp"

#include <unistd.h>
#include <cerrno>

#include "base/cp437.hpp"
#include "files/standard_input.hpp"
#include "host/system_calls.hpp"
#include "run/run_error.hpp"
#include "run/stop.hpp"
#include "run/stoppable_wait.hpp"

namespace console {
namespace {

constexpr unsigned char kEscape = 0x1B;

unsigned char FromCodePoint(char32_t code, bool& found) {
  for (int c = 0x80; c < 0x100; ++c) {
    if (base::Cp437CodePoint(static_cast<unsigned char>(c)) == code) {
      found = true;
      return static_cast<unsigned char>(c);
    }
  }
  found = false;
  return 0;
}

// The keyboard's bytes from `fd`, one at a time, so that a program started meanwhile finds
// the rest of the input where it was. A Ctrl-C noted before or while it waits stops the
// program; a read that fails is the read error stop, not the end of the input.
class KeyBytes : public files::ByteSource {
 public:
  explicit KeyBytes(int fd) : fd_(fd) {}
  std::size_t Read(char* at, std::size_t, const base::SourcePlace&) override {
    const ssize_t got = run::WaitUnlessStopped([&] { return host::Read(fd_, at, 1); });
    if (got < 0) run::KeyboardReadErrorStop(errno);
    return got == 1 ? 1 : 0;
  }

 private:
  int fd_;
};

}  // namespace

void KeyDecoder::Push(KeyKind kind, unsigned char character) {
  if (key_next_ == key_count_) key_next_ = key_count_ = 0;
  if (key_count_ < 2) keys_[key_count_++] = {kind, character};
}

bool KeyDecoder::Next(Key& key) {
  if (key_next_ >= key_count_) return false;
  key = keys_[key_next_++];
  return true;
}

void KeyDecoder::Feed(unsigned char byte) {
  switch (state_) {
    case State::kGround: Ground(byte); return;
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kSequence;
      } else if (byte == 'O') {
        state_ = State::kSingleShift;
      } else {
        // The ESC was a character of its own, and so is what follows it.
        state_ = State::kGround;
        Push(KeyKind::kCharacter, kEscape);
        Ground(byte);
      }
      return;
    case State::kSequence:
      if (byte >= 0x40 && byte <= 0x7E) state_ = State::kGround;
      return;
    case State::kSingleShift: state_ = State::kGround; return;
    case State::kUtf8:
      if ((byte & 0xC0) != 0x80) {
        state_ = State::kGround;
        Ground(byte);
        return;
      }
      code_point_ = (code_point_ << 6) | (byte & 0x3F);
      if (--utf8_left_ > 0) return;
      state_ = State::kGround;
      bool found = false;
      const unsigned char c = FromCodePoint(code_point_, found);
      if (found) Push(KeyKind::kCharacter, c);
      return;
  }
}

void KeyDecoder::Timeout() {
  if (state_ != State::kEscape) return;
  state_ = State::kGround;
  Push(KeyKind::kCharacter, kEscape);
}

void KeyDecoder::Ground(unsigned char byte) {
  const base::LineByte line_byte = line_ends_.Take(static_cast<char>(byte));
  if (line_byte == base::LineByte::kLineEnd) {
    Push(KeyKind::kEnter);
  } else if (line_byte == base::LineByte::kEndsCrLf) {
    // the Enter was its CR's
  } else if (byte == 0x7F || byte == 0x08) {
    Push(KeyKind::kBackspace);
  } else if (byte == 0x03) {
    Push(KeyKind::kBreak);
  } else if (byte == 0x1A || byte == 0x04) {
    Push(KeyKind::kEndOfFile);
  } else if (byte == kEscape) {
    state_ = State::kEscape;
  } else if (byte < 0x20) {
    // other control keys do nothing
  } else if (byte < 0x80) {
    Push(KeyKind::kCharacter, byte);
  } else if ((byte & 0xE0) == 0xC0) {
    code_point_ = byte & 0x1F;
    utf8_left_ = 1;
    state_ = State::kUtf8;
  } else if ((byte & 0xF0) == 0xE0) {
    code_point_ = byte & 0x0F;
    utf8_left_ = 2;
    state_ = State::kUtf8;
  } else if ((byte & 0xF8) == 0xF0) {
    code_point_ = byte & 0x07;
    utf8_left_ = 3;
    state_ = State::kUtf8;
  }
}

bool ReadPlainLine(files::StandardInput& input, int fd, base::String255& line) {
  const base::SourcePlace where = base::SourcePlace::current();  // the byte source has its own
  line.clear();
  KeyBytes bytes(fd);
  files::LineReader& lines = input.Lines();
  if (lines.PeekByte(bytes, where) < 0) return false;
  line = lines.ReadLine(bytes, where, base::CtrlZ::kText).substr(0, kMaxTypedLine);
  return true;
}

}  // namespace console
