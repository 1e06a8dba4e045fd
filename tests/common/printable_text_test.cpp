// What a message line lets through to a terminal: printable text as it is, every other byte
// as "\xHH".
#include <gtest/gtest.h>

#include <string>

#include "base/printable_text.hpp"

namespace {

// A sequence passes only as a whole; when it is refused, each of its bytes is shown by itself. E0
// 9F BF decodes to U+07FF, which fits in two bytes, so all three come out in hex, while E0 A0 80
// is U+0800 and passes.
TEST(PrintableText, PrintableTextPassesEverythingElseIsShownInHex) {
  // Some literals are split because a hex escape takes in every hex digit after it: "\x9B"
  // followed directly by "31m" would be read as one escape, \x9B31.
  const struct {
    const char* what;
    // A std::string and not a C string, since the row of C0 controls ends in a NUL that must be
    // counted.
    std::string bytes;
    // A doubled backslash stands for the four characters shown, a single one for the raw byte:
    // "\\x80\xC3\xA9" is the text \x80 followed by an untouched two-byte letter.
    std::string shown;
  } cases[] = {
      {"ascii and the name's own backslashes", "N:\\12\\GAME.ZIP ~", "N:\\12\\GAME.ZIP ~"},
      {"utf-8 letters, symbols, emoji", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"no-break space, first printable past C1", "\xC2\xA0", "\xC2\xA0"},
      {"C0 controls, ESC, BEL, DEL", std::string("a\x1B[2J\a\n\r\t\x7F", 10) + '\0',
       "a\\x1B[2J\\x07\\x0A\\x0D\\x09\\x7F\\x00"},
      {"C1 controls in UTF-8",
       "\xC2\x80\xC2\x9B"
       "31m\xC2\x9F",
       "\\xC2\\x80\\xC2\\x9B31m\\xC2\\x9F"},
      {"raw C1 bytes",
       "\x9B"
       "2J\x85\x90",
       "\\x9B2J\\x85\\x90"},
      {"a lone continuation and a cut sequence", "\xA9x\xE2\x82", "\\xA9x\\xE2\\x82"},
      {"overlong ESC and overlong slash", "\xC0\x9B\xE0\x80\xAF", "\\xC0\\x9B\\xE0\\x80\\xAF"},
      {"led by E0: U+0800, the first of three bytes, and a letter past it",
       "\xE0\xA0\x80\xE0\xA4\x85", "\xE0\xA0\x80\xE0\xA4\x85"},
      {"led by E0: U+07FF written in three bytes", "\xE0\x9F\xBF", "\\xE0\\x9F\\xBF"},
      {"a surrogate and past U+10FFFF", "\xED\xA0\x80\xF4\x90\x80\x80",
       "\\xED\\xA0\\x80\\xF4\\x90\\x80\\x80"},
      {"bytes that never lead", "\xF5\xFF\xFE", "\\xF5\\xFF\\xFE"},
      {"direction override and line separator",
       "a\xE2\x80\xAE"
       "b\xE2\x80\xA8",
       "a\\xE2\\x80\\xAEb\\xE2\\x80\\xA8"},
      {"a good sequence right after a bad byte", "\x80\xC3\xA9", "\\x80\xC3\xA9"},
      {"the last C0 control and the first printable", "\x1F\x20", "\\x1F "},
      {"direction marks",
       "a\xE2\x80\x8E"
       "b\xE2\x80\x8F"
       "c\xD8\x9C",
       "a\\xE2\\x80\\x8Eb\\xE2\\x80\\x8Fc\\xD8\\x9C"},
      {"an isolate and its end", "\xE2\x81\xA6x\xE2\x81\xA9", "\\xE2\\x81\\xA6x\\xE2\\x81\\xA9"},
      {"the marks' neighbours are text", "\xE2\x80\x8D\xE2\x80\x90", "\xE2\x80\x8D\xE2\x80\x90"},
  };
  for (const auto& c : cases) EXPECT_EQ(base::PrintableText(c.bytes), c.shown) << c.what;
}

}  // namespace
