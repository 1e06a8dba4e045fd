/*
 * Turns the blank-padded bytes of a directory entry's name or label into UTF-8 text. Each byte
 * goes through the code page table, is made small where asked, and is appended as UTF-8. Short
 * names are folded to capitals at the end, labels are not.
 */
#include "volume/listed_name.hpp"

#include <cstdint>

#include "base/case_fold.hpp"
#include "base/utf8.hpp"

namespace volume {
namespace {

// Base and extension have a bit each, so 0x08 alone makes only the base small and 0x18 both.
constexpr unsigned char kBaseSmall = 0x08;
constexpr unsigned char kExtensionSmall = 0x10;

// Code page 850's characters for the bytes 0x80 to 0xFF.
constexpr std::array<std::uint16_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

std::uint32_t CodeOf(unsigned char byte) {
  if (byte == '?') return '_';
  // 0x80 is the table's first slot: byte 0x8E reads index 14, which holds 0x00C4.
  return byte < 0x80 ? byte : kUpperHalf[byte - 0x80];
}

// The small letter of a capital the code page holds both of: A to Z, and Latin-1's capitals
// (whose small letters code page 850 has too).
std::uint32_t Small(std::uint32_t code) {
  // 0xD7 is the multiplication sign, which lies among the capitals but has no small letter; 0xC4
  // becomes 0xE4.
  if ((code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7))
    return code + 0x20;
  return code;
}

// `bytes` with the blanks at their end left out, as listed.
std::string Listed(std::string_view bytes, bool small) {
  while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
  std::string out;
  for (const char c : bytes) {
    const std::uint32_t code = CodeOf(static_cast<unsigned char>(c));
    base::AppendUtf8(small ? Small(code) : code, out);
  }
  return out;
}

}  // namespace

std::string ListedShortName(const std::array<unsigned char, 11>& stored, unsigned char case_bits) {
  const std::string_view bytes(reinterpret_cast<const char*>(stored.data()), stored.size());
  std::string name = Listed(bytes.substr(0, 8), (case_bits & kBaseSmall) != 0);
  const std::string extension = Listed(bytes.substr(8), (case_bits & kExtensionSmall) != 0);
  if (!extension.empty()) name += "." + extension;
  // The fold puts A to Z back in capitals, so the case bits show only in letters beyond ASCII.
  for (char& c : name) c = base::FoldCase(c);
  return name;
}

// Only blanks at the end go; blanks inside a label and its letter case stay.
std::string ListedLabel(std::string_view stored) { return Listed(stored, false); }

}  // namespace volume
