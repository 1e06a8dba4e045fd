// The console's pure pieces: the screen model, the key decoder, the code page table and the
// renderer's output for a scroll.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "console/keyboard.hpp"
#include "console/screen_model.hpp"
#include "console/terminal_renderer.hpp"

namespace {

using console::Key;
using console::KeyDecoder;
using console::KeyKind;
using console::ScreenModel;

TEST(TerminalUnits, TextColourValues) {
  // The low four bits are the colour, and either 16 or 128 turns blinking on: 143 is 128 + 15, so
  // bright white that blinks, and 16 alone is blinking black.
  const struct {
    int value, foreground;
    bool blink;
  } cases[] = {{0, 0, false},  {7, 7, false}, {15, 15, false}, {16, 0, true},
               {130, 2, true}, {2, 2, false}, {31, 15, true},  {143, 15, true}};
  for (const auto& c : cases) {
    ScreenModel model;
    model.SetTextColor(c.value);
    EXPECT_EQ(model.attribute().foreground, c.foreground) << c.value;
    EXPECT_EQ(model.attribute().blink, c.blink) << c.value;
  }
}

TEST(TerminalUnits, ImpossibleWindowsAreIgnored) {
  // Edges of 0, edges past 80 x 25, and a right or bottom edge that lies before its opposite one.
  const struct {
    int left, top, right, bottom;
  } cases[] = {{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25},
               {1, 1, 80, 26}, {10, 1, 9, 25}, {1, 10, 80, 9}};
  for (const auto& c : cases) {
    ScreenModel model;
    // A valid window and a cursor away from its corner come first, so that a refused window which
    // still changed either of them would show.
    model.SetWindow(12, 8, 68, 15);
    model.GoTo(3, 3);
    model.SetWindow(c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(model.window().left, 12);
    EXPECT_EQ(model.window().bottom, 15);
    EXPECT_EQ(model.Column(), 3);
    EXPECT_EQ(model.Row(), 3);
  }
  ScreenModel one;
  one.SetWindow(5, 5, 5, 5);
  one.Put('a');  // wraps and scrolls a window of one cell
  // The "a" fills the only column, the wrap goes below the only row, and the scroll that follows
  // wipes the cell and brings the cursor back to 1,1.
  EXPECT_EQ(one.At(5, 5).character, ' ');
  EXPECT_EQ(one.Column(), 1);
  EXPECT_EQ(one.Row(), 1);
}

TEST(TerminalUnits, BackspaceStaysInTheWindow) {
  ScreenModel model;
  // Three columns by two rows: "abc" fills row 5 and "d" starts row 6, which leaves the cursor at
  // column 11 of row 6.
  model.SetWindow(10, 5, 12, 6);
  model.Clear();
  for (char c : std::string("abcd")) model.Put(static_cast<unsigned char>(c));
  EXPECT_EQ(model.ScreenColumn(), 11);
  EXPECT_EQ(model.ScreenRow(), 6);
  // The first one erases "d", the second steps over the wrap and erases "c".
  model.Backspace();
  model.Backspace();  // back over the wrap to the end of the row above
  EXPECT_EQ(model.ScreenColumn(), 12);
  EXPECT_EQ(model.ScreenRow(), 5);
  EXPECT_EQ(model.At(12, 5).character, ' ');
  EXPECT_EQ(model.At(10, 6).character, ' ');
  // From column 12 two steps reach column 10; the third finds nothing to go back to and must not
  // leave the window.
  model.Backspace();
  model.Backspace();
  model.Backspace();  // at the window's top-left: nothing
  EXPECT_EQ(model.ScreenColumn(), 10);
  EXPECT_EQ(model.ScreenRow(), 5);
}

TEST(TerminalUnits, ScrollsThatTheTerminalCanRepeat) {
  ScreenModel model;
  model.Clear();
  // Clearing counts as a change too, so the record is emptied here to hold what follows and
  // nothing else.
  model.ResetChanges();
  model.GoTo(1, 25);
  model.Put('x');
  model.LineEnd();
  model.LineEnd();
  EXPECT_EQ(model.changes().scroll_count, 2);
  EXPECT_FALSE(model.changes().scroll_mixed);
  // Row 25's change moved up to row 23 with the two scrolls; the rows scrolled in are dirty.
  EXPECT_EQ(model.changes().dirty_rows, (1u << 22) | (1u << 23) | (1u << 24));
  EXPECT_EQ(model.At(1, 23).character, 'x');

  ScreenModel partial;
  partial.SetWindow(12, 8, 68, 15);
  partial.ResetChanges();
  // Row 8 of this window is its last one, screen row 15, so the line end has to scroll.
  partial.GoTo(1, 8);
  partial.LineEnd();
  EXPECT_TRUE(partial.changes().scroll_mixed) << "a narrow window is drawn, not scrolled";
  // The first mask covers rows 1 to 15, the second takes rows 1 to 7 away; the window's rows 8 to
  // 15 remain. All of them have to be drawn again because the terminal cannot repeat the scroll
  // for columns 12 to 68 alone.
  EXPECT_EQ(partial.changes().dirty_rows, ((1u << 15) - 1) & ~((1u << 7) - 1));
}

// Feeds the bytes one at a time and collects the keys after each, as they would come from a slow
// terminal; a sequence therefore has to survive being split at any byte.
std::vector<Key> Decode(const std::string& bytes, bool timeout_at_end = false) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  Key key;
  for (unsigned char b : bytes) {
    decoder.Feed(b);
    while (decoder.Next(key)) keys.push_back(key);
  }
  // A lone ESC at the end may still be the start of a sequence, so the decoder holds it back. The
  // timeout settles that it was the key itself, and the loop below then picks it up.
  if (timeout_at_end) decoder.Timeout();
  while (decoder.Next(key)) keys.push_back(key);
  return keys;
}

// Turns keys into text so that a whole sequence can be compared at once. Characters come out as
// their code page 437 byte, not as UTF-8, and ESC is spelled out to keep failures readable.
std::string Describe(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& k : keys) {
    switch (k.kind) {
      case KeyKind::kCharacter:
        out += k.character == 0x1B ? std::string("<esc>")
                                   : std::string(1, static_cast<char>(k.character));
        break;
      case KeyKind::kEnter: out += "<enter>"; break;
      case KeyKind::kBackspace: out += "<bs>"; break;
      case KeyKind::kBreak: out += "<break>"; break;
      case KeyKind::kEndOfFile: out += "<eof>"; break;
      case KeyKind::kNone: out += "<none>"; break;
    }
  }
  return out;
}

TEST(TerminalUnits, KeyDecoding) {
  const struct {
    // The input as the terminal sends it. In these literals a \x escape swallows all hex digits
    // that follow it, so the next character has to be something else, such as the "z" after \xfe.
    std::string bytes;
    // Whether the input falls silent after the last byte; "a" and ESC gives two keys with it and
    // one without.
    bool timeout;
    // The expected keys as Describe writes them. CR LF is one Enter while two LFs are two, and a
    // complete cursor or function key sequence leaves nothing behind. The bytes C3 A9 and E2 95 94
    // come back as 82 and C9, and a byte that breaks off a UTF-8 sequence is dropped without
    // taking the "z" after it along.
    std::string keys;
  } cases[] = {
      {"ab\r", false, "ab<enter>"},
      {"a\r\nb\n", false, "a<enter>b<enter>"},
      {"\n\n", false, "<enter><enter>"},
      {"x\x7f\x08", false, "x<bs><bs>"},
      {"\x03", false, "<break>"},
      {"\x1b[A\x1b[B\x1b[1;5C\x1b[200~p", false, "p"},
      {"\x1bOP\x1bOQq", false, "q"},
      {"\x1bx", false, "<esc>x"},
      {"\x1b\r", false, "<esc><enter>"},
      {"\x1b\x1b[A", false, "<esc>"},
      {"a\x1b", true, "a<esc>"},
      {"a\x1b", false, "a"},
      {"\x01\x02\x09\x1f", false, ""},
      {"a\x1a\x04", false, "a<eof><eof>"},
      {"\xc3\xa9\xe2\x95\x94", false, "\x82\xc9"},
      {"\xe2\x98\x83z", false, "z"},  // no code page 437 glyph
      {"\xc3z", false, "z"},          // broken UTF-8
      {"\xff\xfez", false, "z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(Decode(c.bytes, c.timeout)), c.keys) << c.bytes;
  }
}

TEST(TerminalUnits, CodePageGlyphsAreNeverControls) {
  std::set<char32_t> seen;
  for (int c = 0; c < 256; ++c) {
    const std::string_view glyph = base::Cp437Glyph(static_cast<unsigned char>(c));
    ASSERT_FALSE(glyph.empty());
    for (unsigned char b : glyph) {
      // Either of these would be obeyed by a terminal instead of shown.
      EXPECT_FALSE(b < 0x20 || b == 0x7F) << c;
      // Bytes 0x80 to 0x9F are normal inside a longer UTF-8 sequence, such as E2 86 90 for the
      // left arrow; standing alone they would be control codes.
      EXPECT_FALSE(b >= 0x80 && b < 0xA0 && glyph.size() == 1) << c;
    }
    const char32_t code = base::Cp437CodePoint(static_cast<unsigned char>(c));
    // The same rule for the code points, where U+0080 to U+009F are controls however they are
    // encoded.
    EXPECT_FALSE(code < 0x20 || (code >= 0x7F && code < 0xA0)) << c;
    if (c != 0) seen.insert(code);  // 0 and the blank share their glyph
  }
  EXPECT_EQ(seen.size(), 255u) << "every other byte has a glyph of its own";
  const struct {
    unsigned char c;
    const char* utf8;
  } known[] = {{0x1B, "\u2190"}, {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xC4, "\u2500"},
               {0xDB, "\u2588"}, {0xB3, "\u2502"}, {0x01, "\u263A"}, {0x7F, "\u2302"},
               {0xE1, "\u00DF"}, {0xFF, "\u00A0"}, {'A', "A"}};
  for (const auto& k : known) EXPECT_EQ(base::Cp437Glyph(k.c), k.utf8) << int{k.c};
}

// The whole code page, every byte against a table worked out apart from the code: 0x20 to
// 0xFF as a standard cp437 decoder gives them (0x7F as HOUSE), 0x01 to 0x1F the display's
// symbols by their Unicode names (WHITE SMILING FACE, ... BLACK DOWN-POINTING TRIANGLE), 0x00
// a blank.
TEST(TerminalUnits, TheWholeCodePageIsItsStandardGlyphs) {
  // Indexed by the byte; the remark at the end of a row is its first index. Byte 0xC9 is the
  // second entry of row C8, 0x2554.
  constexpr char32_t kStandard[256] = {
      0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
      0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
      0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
      0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
      0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
      0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
      0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
      0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
      0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
      0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
      0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
      0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
      0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
      0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
      0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
      0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
      0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
      0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
      0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
      0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
      0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
      0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
  };
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(base::Cp437CodePoint(static_cast<unsigned char>(c)), kStandard[c]) << std::hex << c;
    // The expected UTF-8 is built here by hand, so that the glyph strings are not checked against
    // the library's own encoder. 0x2554 gives E2 95 94. Three bytes are enough, since no entry
    // goes beyond 0xFFFF.
    std::string utf8;
    const char32_t code = kStandard[c];
    if (code < 0x80) {
      utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
      utf8 += static_cast<char>(0xC0 | (code >> 6));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (code >> 12));
      utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
    EXPECT_EQ(base::Cp437Glyph(static_cast<unsigned char>(c)), utf8) << std::hex << c;
  }
}

TEST(TerminalUnits, AsciiGlyphsAreOnePrintableByteEach) {
  for (int c = 0; c < 256; ++c) {
    // One byte for each glyph keeps a row's columns aligned when it is written in plain ASCII.
    const std::string_view glyph = base::Cp437AsciiGlyph(static_cast<unsigned char>(c));
    // Stops the test on an empty glyph, because the next lines read its first byte.
    ASSERT_EQ(glyph.size(), 1u) << c;
    EXPECT_TRUE(glyph[0] >= 0x20 && glyph[0] < 0x7F) << c;
    if (c >= 0x20 && c < 0x7F) { EXPECT_EQ(glyph[0], c) << "ASCII stays itself"; }
  }
  // Every line and corner of both frame styles, the blocks, a few letters.
  const struct {
    unsigned char c;
    char ascii;
  } known[] = {{0xDA, '+'}, {0xC4, '-'}, {0xBF, '+'}, {0xB3, '|'}, {0xC0, '+'}, {0xD9, '+'},
               {0xC9, '+'}, {0xCD, '-'}, {0xBB, '+'}, {0xBA, '|'}, {0xC8, '+'}, {0xBC, '+'},
               {0xC5, '+'}, {0xDB, '#'}, {0xB0, '#'}, {0x82, 'e'}, {0x9A, 'U'}, {0xA4, 'n'},
               {0x1B, '<'}, {0x00, ' '}, {0xFF, ' '}};
  for (const auto& k : known)
    EXPECT_EQ(base::Cp437AsciiGlyph(k.c), std::string(1, k.ascii)) << int{k.c};
}

TEST(TerminalUnits, LineEndAtTheBottomIsAScrollNotARepaint) {
  ScreenModel model;
  console::TerminalRenderer renderer;
  std::string out;
  model.Clear();
  for (int row = 1; row <= 25; ++row) {
    model.GoTo(1, row);
    // 79 characters leave column 80 free, so that no row wraps and row 25 does not scroll. The
    // letter changes from row to row, "b" on row 1 to "z" on row 25, so each row really differs
    // after a scroll.
    for (int i = 0; i < 79; ++i) model.Put(static_cast<unsigned char>('a' + row % 26));
  }
  // The first rendering brings the screen up to date. Its output and the recorded changes are then
  // thrown away, so that the check below sees the line end and the "z" alone.
  renderer.Render(model, out);
  model.ResetChanges();
  out.clear();
  model.LineEnd();
  model.Put('z');
  renderer.Render(model, out);
  // Scrolling region rows 1 to 25, scroll up by one, region reset, cursor to row 25 column 1, then
  // the character. The cursor has to be placed after the reset because setting a region moves it.
  // A longer output here means that rows were painted again.
  EXPECT_EQ(out, "\x1b[1;25r\x1b[1S\x1b[r\x1b[25Hz");
}

}  // namespace
