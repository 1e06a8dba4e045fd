// The terminal's answers to the margins question, read byte by byte: the mode report, the
// device attributes that end the wait, and the keys typed among them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/terminal_replies.hpp"

namespace {

struct Case {
  std::string_view what;
  std::vector<std::string> pieces;  // as the reads gave them
  // True once the device attributes have come, with or without a mode report before them; a mode
  // report alone does not end the wait.
  bool done;
  // True when the last whole report for mode 69 gave 1, 2 or 3; 0, 4, another mode or no report
  // leave it false. With 69;1 and then 69;0 the result is false.
  bool margins;
  // Typed bytes in their order, with the answers taken out: "ab", a report with "x" after it, then
  // the attributes leave "abx". An arrow key or an overlong sequence comes back whole, but an
  // unfinished report is not handed over as keys.
  std::string keys;
};

const std::string kAttributes = "\x1b[?62;22c";

TEST(TerminalUnits, ReplyReaderTakesAnswersAndKeys) {
  const Case cases[] = {
      {"margins there", {"\x1b[?69;1$y" + kAttributes}, true, true, ""},
      {"margins there, set", {"\x1b[?69;2$y" + kAttributes}, true, true, ""},
      {"margins there, set for good", {"\x1b[?69;3$y" + kAttributes}, true, true, ""},
      {"mode not known", {"\x1b[?69;0$y" + kAttributes}, true, false, ""},
      {"mode reset for good", {"\x1b[?69;4$y" + kAttributes}, true, false, ""},
      {"no mode report", {kAttributes}, true, false, ""},
      {"the report of another mode", {"\x1b[?25;1$y" + kAttributes}, true, false, ""},
      {"a report one byte too long", {"\x1b[?69;11$y" + kAttributes}, true, false, ""},
      {"split into single bytes",
       {"\x1b", "[", "?", "6", "9", ";", "1", "$", "y", "\x1b", "[", "?", "c"},
       true,
       true,
       ""},
      {"split inside each answer", {"\x1b[?6", "9;1$y\x1b[", "?62c"}, true, true, ""},
      {"keys before, between and inside",
       {"ab\x1b[?69;1$", "y", "x", "\x1b[?c"},
       true,
       true,
       "abx"},
      {"an arrow key among them", {"\x1b[A\x1b[?69;1$y" + kAttributes}, true, true, "\x1b[A"},
      {"ESC and a letter", {"\x1bq" + kAttributes}, true, false, "\x1bq"},
      {"garbage too long for an answer",
       {"\x1b[?1234567890123456", kAttributes},
       true,
       false,
       "\x1b[?1234567890123456"},
      {"a sequence of another final byte is dropped", {"\x1b[?25h" + kAttributes}, true, false, ""},
      {"the bytes after the attributes are not taken", {kAttributes + "zz"}, true, false, ""},
      {"the later report counts", {"\x1b[?69;1$y\x1b[?69;0$y" + kAttributes}, true, false, ""},
      {"no answer yet: a report open at the end", {"k\x1b[?69;1$"}, false, false, "k"},
      {"nothing came", {}, false, false, ""},
  };
  for (const Case& c : cases) {
    // A new reader for each case, as its results build up from byte to byte.
    console::ReplyReader replies;
    // The reader gets single bytes, so it must keep an unfinished answer between calls. Feeding
    // goes on after the attributes, which is how the "zz" case shows that later bytes are ignored.
    for (const std::string& piece : c.pieces)
      for (const char byte : piece) replies.Take(byte);
    EXPECT_EQ(replies.done(), c.done) << c.what;
    EXPECT_EQ(replies.margins(), c.margins) << c.what;
    EXPECT_EQ(replies.keys(), c.keys) << c.what;
  }
}

}  // namespace
