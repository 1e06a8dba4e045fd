// Standard input shared by the readers that take it in turn: a text file opened on the empty
// name, and the keyboard when there is no terminal. A text file reads ahead in blocks; what it
// read and did not use is handed back when it is closed, and the next reader takes it first,
// so that the answers after an order given on standard input are not lost.
//
// A reader may also stop inside a line end: at a CR whose LF has not arrived yet, or inside
// the Ctrl-Z line that ends a text. What finishes that line belongs to it, not to the next
// reader, however the bytes arrive, so the readers note it here and drop it as it comes.
// One run holds one (in its run context, run_context.hpp), as its standard input is one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dos {

// What the last line read from standard input still owns of the bytes to come.
enum class LineLeftOpen {
  kNone,
  kLfAfterCr,   // it ended at a CR: an LF that comes next is that line end's
  kRestOfLine,  // the Ctrl-Z line that ended a text: everything up to its line end
};

class StandardInput {
 public:
  void ReturnStandardInput(std::string_view bytes);
  // Moves up to `size` handed-back bytes into `into`; 0 when none are left.
  std::size_t TakeReturnedStandardInput(char* into, std::size_t size);

  void LeaveLineOpen(LineLeftOpen open) { left_open_ = open; }
  // Drops from the front of the `size` bytes just taken from standard input those that finish
  // the line left open, moving the others to the front; returns how many are left.
  std::size_t FinishOpenLine(char* bytes, std::size_t size);

 private:
  std::string returned_;  // the bytes not taken yet, in input order
  std::size_t taken_ = 0;
  LineLeftOpen left_open_ = LineLeftOpen::kNone;
};

}  // namespace dos
