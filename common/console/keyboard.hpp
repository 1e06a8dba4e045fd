// The keyboard: raw key bytes from the terminal decoded into the keys a line editor needs,
// and, with no terminal, whole lines from standard input.
#pragma once

#include <cstddef>

#include "base/line_scanner.hpp"
#include "base/short_string.hpp"
#include "files/standard_input.hpp"

namespace console {

inline constexpr std::size_t kMaxTypedLine = 126;

// kEndOfFile: Ctrl-Z or Ctrl-D, which end a file typed at the keyboard.
enum class KeyKind { kNone, kCharacter, kEnter, kBackspace, kBreak, kEndOfFile };

struct Key {
  KeyKind kind = KeyKind::kNone;
  unsigned char character = 0;  // code page 437, for kCharacter
};

// Turns the bytes a terminal sends for key presses into keys. Escape sequences (arrow and
// function keys: ESC [ ... final, ESC O x) are swallowed; an ESC followed by anything else, or
// by nothing within the wait, is the ESC character itself. UTF-8 is mapped back to code page
// 437; what has no code page 437 glyph is ignored, and so are other control keys.
class KeyDecoder {
 public:
  // Feeds one byte; the keys it completes (none, one, or two after a lone ESC) are then
  // taken with Next.
  void Feed(unsigned char byte);
  // No further byte came after an ESC: the ESC was typed alone.
  void Timeout();
  bool Next(Key& key);
  bool WaitingAfterEscape() const { return state_ == State::kEscape; }

 private:
  enum class State { kGround, kEscape, kSequence, kSingleShift, kUtf8 };
  void Ground(unsigned char byte);
  void Push(KeyKind kind, unsigned char character = 0);
  Key keys_[2];
  int key_count_ = 0;
  int key_next_ = 0;
  State state_ = State::kGround;
  char32_t code_point_ = 0;
  int utf8_left_ = 0;
  base::LineEnds line_ends_;  // Enter is a CR, a LF or both
};

// Reads one line for the console with no terminal: CR, LF or CR LF end it, at most 126
// characters are kept and the rest of the line is dropped. False at the end of the input
// when nothing was read; a last line without its line end is still a line. The line is taken
// from `input`, the run's, where its text files stopped, and what more it needs from `fd`.
bool ReadPlainLine(files::StandardInput& input, int fd, base::String255& line);

}  // namespace console
