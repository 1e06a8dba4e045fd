// Names on a FAT volume as this system lists them, from the bytes stored in their entries: each
// byte read in code page 850 and given in UTF-8, "?" (which no file name may hold) shown as
// "_", the base or extension in small letters where the entry's case bits say so, and then the
// ASCII letters in capitals, as a DOS machine reads a short name. That is what mdir lists where
// the locale is UTF-8. mtools runs here in the C locale (mtools_runner.hpp), where it neither
// prints nor takes such characters: a name with a byte above 0x7F is listed, and found, but
// cannot be copied off by name. The names this system writes are all ASCII.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace volume {

// "GAME.ZIP" from "GAME    ZIP" (no dot without an extension).
std::string ListedShortName(const std::array<unsigned char, 11>& stored, unsigned char case_bits);

// A volume label's eleven bytes, blanks at the end left out.
std::string ListedLabel(std::string_view stored);

}  // namespace volume
