// The terminal's answers to the question whether it can limit scrolling to some columns: the
// mode report "ESC [ ? 69 ; Ps $ y" (Ps 1 to 3: the mode is there) and then the device
// attributes "ESC [ ? ... c", which every terminal sends and which ends the wait. Read byte by
// byte as they come, in pieces of any size, keys the operator types meanwhile among them.
#pragma once

#include <string>

namespace console {

class ReplyReader {
 public:
  // One byte from the terminal. Once the device attributes came nothing more is taken: the
  // bytes after them are the keyboard's, to be read as keys.
  void Take(char byte);

  // The device attributes came.
  bool done() const { return done_; }
  // The latest mode report said the terminal has left and right margins.
  bool margins() const { return margins_; }
  // The bytes that were no answer, in the order they came: keys typed meanwhile, an escape
  // sequence that is no answer (an arrow key), or one too long to be one. A sequence still
  // open when the wait ends is neither.
  const std::string& keys() const { return keys_; }

 private:
  // The escape sequence taken so far, from its ESC.
  std::string sequence_;
  std::string keys_;
  bool margins_ = false;
  bool done_ = false;
};

}  // namespace console
