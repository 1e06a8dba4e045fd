// What the terminal can do of what the renderer sends, from the terminal's description
// (terminfo, for TERM) and the locale's character set.
//
// The renderer sends ECMA-48 sequences of its own making. A capability counts only where the
// description gives it in that very form; a terminal described otherwise, or not at all, gets
// what needs no capability: rows drawn again instead of scrolled, blanks instead of erased,
// the cursor left as the terminal shows it. A terminal that cannot place its cursor (TERM=dumb)
// gets the plain stream.
#pragma once

namespace console {

enum class ColorSupport {
  kNone,     // no colours at all: text in the terminal's own
  kEight,    // eight colours: the light ones as the dark ones in bold
  kSixteen,  // the light colours as well (SGR 90-97)
};

struct TerminalCapabilities {
  bool addressable = true;     // cursor positioning (CUP)
  bool relative_moves = true;  // CUF, CUB, CUD
  ColorSupport colors = ColorSupport::kSixteen;
  bool blink = true;               // SGR 5 and 25
  bool erase_display = true;       // ED 2
  bool erase_characters = true;    // ECH
  bool background_erase = true;    // an erase takes the current background colour
  bool scroll_region = true;       // DECSTBM and SU
  bool left_right_margins = true;  // DECLRMM and DECSLRM; the terminal is asked as well
  bool cursor_visibility = true;   // DECTCEM
  bool cursor_shape = true;        // DECSCUSR
  bool unicode = true;             // UTF-8 glyphs; otherwise the nearest ASCII

  // Any SGR at all: a reset is then part of giving the terminal back.
  bool attributes() const { return colors != ColorSupport::kNone || blink; }
};

// The terminal named by TERM, as its description has it, with `unicode` from the locale.
// `fd` is the terminal (for the description's library; nothing is written to it).
TerminalCapabilities ReadTerminalCapabilities(int fd);

// The locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8. The program's own locale
// stays "C": nothing else changes with it.
bool LocaleIsUtf8();

}  // namespace console
