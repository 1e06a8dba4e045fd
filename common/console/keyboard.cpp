#include "keyboard.hpp"

#include <cerrno>
#include <unistd.h>

#include "cp437.hpp"
#include "stoppable_wait.hpp"
#include "run_error.hpp"
#include "standard_input.hpp"
#include "stop.hpp"
#include "system_calls.hpp"

namespace console {
namespace {

constexpr unsigned char kEscape = 0x1B;

unsigned char FromCodePoint(char32_t code, bool& found) {
  for (int c = 0x80; c < 0x100; ++c) {
    if (dos::Cp437CodePoint(static_cast<unsigned char>(c)) == code) {
      found = true;
      return static_cast<unsigned char>(c);
    }
  }
  found = false;
  return 0;
}

// One byte from `fd`: -1 at the end of the input. A Ctrl-C noted before or while it waits
// stops the program; a read that fails is the read error stop, not the end of the input.
// What finishes a line that the last reader of standard input left open is passed over.
int ReadByte(dos::StandardInput& input, int fd) {
  for (;;) {
    char byte;
    if (fd != STDIN_FILENO || input.TakeReturnedStandardInput(&byte, 1) != 1) {
      const ssize_t got = dos::WaitUnlessStopped([&] { return host::Read(fd, &byte, 1); });
      if (got < 0) dos::KeyboardReadErrorStop(errno);
      if (got != 1) return -1;
    }
    if (input.FinishOpenLine(&byte, 1) == 1) return static_cast<unsigned char>(byte);
  }
}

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
    case State::kGround:
      Ground(byte);
      return;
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
    case State::kSingleShift:
      state_ = State::kGround;
      return;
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
  const bool was_after_cr = after_cr_;
  after_cr_ = false;
  if (byte == '\r') {
    after_cr_ = true;
    Push(KeyKind::kEnter);
  } else if (byte == '\n') {
    if (!was_after_cr) Push(KeyKind::kEnter);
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

bool ReadPlainLine(dos::StandardInput& input, int fd, dos::String255& line) {
  line.clear();
  std::size_t taken = 0;
  bool any = false;
  for (;;) {
    const int c = ReadByte(input, fd);
    if (c < 0) return any;
    if (c == '\r') input.LeaveLineOpen(dos::LineLeftOpen::kLfAfterCr);  // CR LF is one line end
    if (c == '\r' || c == '\n') return true;
    any = true;
    if (taken < kMaxTypedLine) {
      line.push_back(static_cast<char>(c));
      ++taken;
    }
  }
}

}  // namespace console
