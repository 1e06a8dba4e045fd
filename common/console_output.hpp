// Where the console's output goes and where its keys come from: the controlling terminal,
// rendered from the screen model, or, with no terminal, plain text on standard error.
//
// With a terminal, output starts as a stream after whatever the shell left on the screen
// (text and line ends at the terminal's cursor) and becomes a rendering of the whole model at
// the first clear, window or go-to, from when on the model owns the 80 x 25 area.
#pragma once

#include "screen_model.hpp"

namespace console::output {

// Opens the terminal on first use (or settles on plain output).
void Start(ScreenModel& model);
bool HasTerminal();
// True when `fd` is the console's terminal.
bool IsOwnTerminal(int fd);

// Before a clear, window or go-to.
void Positioned(ScreenModel& model);
// Before the model takes the character / line end / backspace.
void Character(const ScreenModel& model, unsigned char c);
void LineEnd(const ScreenModel& model);
// After a clear: in plain mode, an open line is ended.
void Cleared();
void Backspace(const ScreenModel& model);
// After an operation: shows what changed, unless the display is held.
void Show(ScreenModel& model);
// While held, changes gather and are shown together at the last release.
void Hold();
void Release(ScreenModel& model);
// Shows what changed even while held: before the keyboard is read.
void ShowNow(ScreenModel& model);

// One key byte from the terminal; kNoKeyYet when `short_wait` is set and nothing came in a
// short while (after an ESC), -1 at the end of the keyboard input.
inline constexpr int kNoKeyYet = -2;
int ReadKeyByte(bool short_wait);

void Suspend(ScreenModel& model);
void Resume(ScreenModel& model);

}  // namespace console::output
