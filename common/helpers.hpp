// Routines every program links: the text cursor, framed boxes, upper-casing and the file
// existence test.
#pragma once

#include <cstdint>
#include <string_view>

#include "short_string.hpp"
#include "source_place.hpp"
#include "text_file.hpp"

namespace dos {

// The 26 letters a to z become capitals; everything else stays, the length too.
String255 UpStr(std::string_view text);

// True when the name is a regular file that can be opened for reading; the empty name (the
// standard input) is always there. Directories and missing files are false. Never stops.
bool FileExists(std::string_view dos_name);

// Opens a running log to add lines at its end: appended to when FileExists accepts the name,
// created when it does not (and then put there only once it is closed, see WriteWhole). A
// failure is the run-time error stop at the caller's place.
void AppendOrCreate(TextFile& file, std::string_view dos_name,
                    SourcePlace where = SourcePlace::current());

// Hides the text cursor / shows the normal underline cursor.
void CursorOff();
void CursorOn();

// A framed box through the console, positions relative to the current window; the style
// letter (either case) picks S single, D double, B solid, M and C mixed; any other letter
// moves the cursor without drawing. A top row or left column of 0 draws nothing.
void DrawBox(std::uint16_t top, std::uint16_t left, std::uint16_t bottom, std::uint16_t right,
             char style);

}  // namespace dos
