// The controlling terminal: opened apart from standard input and output, put in raw mode for
// the keyboard, and given back as it was at every stop, while a child program runs and while
// job control has the program stopped (SIGTSTP; SIGCONT takes it again).
#pragma once

#include <string>
#include <string_view>

namespace console::device {

// Opens /dev/tty and enters raw mode; false when there is no terminal. `restore` puts the
// terminal's colours and cursor back, of what it can show (at most 31 bytes).
bool Open(std::string_view restore);
void Write(std::string_view bytes);
// One byte; kNoByteYet when `short_wait` and nothing came within a short while, or when the
// terminal changed its size meanwhile (TakeResize tells); -1 at the end of the input (the
// terminal closed). The keys in `typed_ahead` come first, taken from it.
inline constexpr int kNoByteYet = -2;
int ReadByte(bool short_wait, std::string& typed_ahead);
// Columns and rows of the terminal (0 when unknown).
void Size(int& columns, int& rows);
// True when standard output is this terminal too: what the program writes there moves the
// terminal's cursor behind the console's back.
bool SharedWithStandardOutput();
// Asks the terminal whether it can limit scrolling to some columns (left and right margins):
// a mode report request followed by a device attributes request, which every terminal
// answers. Keys typed meanwhile are added to `typed_ahead`, for ReadByte. False without an
// answer.
bool AskLeftRightMargins(std::string& typed_ahead);
// What ends the program's output at a stop, after the modes are put back, so that what the
// shell or a stop's report writes next starts on a fresh line. At most 31 bytes.
void SetEnding(std::string_view bytes);
// True when `fd` is this very terminal (standard input or output left on it).
bool IsSameTerminal(int fd);
// True once after the terminal changed its size.
bool TakeResize();
// True once after the program was stopped by job control and continued: the terminal was the
// shell's meanwhile, and all of the screen is to be drawn again.
bool TakeContinued();

// The restore is written when anything was written since the last one, then the modes found
// at start are set again (retried when the call fails). Safe in a signal handler. Raw mode
// comes back with Reenter.
void GiveBack();
void Reenter();
// Also the cursor shape is to be reset when the terminal is given back.
void NoteCursorShapeChanged();

}  // namespace console::device
