// Code page 437, the display's character set, as Unicode: every byte is a glyph, the control
// range 0 to 31 and 127 included, so nothing written can act as a terminal control.
#pragma once

#include <string_view>

namespace base {

// The UTF-8 bytes (one to three) that show the code page 437 character `c`.
std::string_view Cp437Glyph(unsigned char c);

// The nearest printable ASCII character to the code page 437 character `c`, for a terminal
// whose locale is not UTF-8: lines and corners as `-`, `|` and `+`, blocks as `#`, letters
// without their accents. Always one byte from 0x20 to 0x7E.
std::string_view Cp437AsciiGlyph(unsigned char c);

// The Unicode code point of `c`.
char32_t Cp437CodePoint(unsigned char c);

}  // namespace base
