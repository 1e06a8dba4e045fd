// Standard input shared by the readers that take it in turn: a text file opened on the empty
// name, and the keyboard when there is no terminal. It is one buffered reader of lines: what
// one reader read ahead and did not use is simply the next reader's, so that the answers
// after an order given on standard input are not lost. Each reader fills it in its own way
// (a text file in blocks; the keyboard a byte at a time, so that a program it starts finds
// the rest of the input where it was), and tells its own failures.
//
// A reader may also stop inside a line end: at a CR whose LF has not arrived yet, or inside
// the Ctrl-Z line that ends a text. What finishes that line belongs to it, not to the next
// reader, however the bytes arrive.
// One run holds one (in its run context, run_context.hpp), as its standard input is one.
#pragma once

#include "files/line_reader.hpp"

namespace files {

class StandardInput {
 public:
  // The reader, from where the last one stopped, filled from now on by whoever reads.
  LineReader& Lines() {
    reader_.Resume();
    return reader_;
  }
  // A text file on it is closed: if its text ended at a Ctrl-Z, the rest of that line, up to
  // its line end, is the end mark's, and the next reader starts after it.
  void EndText() { reader_.PassTextEnd(); }

 private:
  LineReader reader_;
};

}  // namespace files
