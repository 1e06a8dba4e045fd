// The console's pure pieces: the screen model, the key decoder, the code page table and the
// renderer's output for a scroll.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cp437.hpp"
#include "keyboard.hpp"
#include "screen_model.hpp"
#include "terminal_renderer.hpp"

namespace {

using console::Key;
using console::KeyDecoder;
using console::KeyKind;
using console::ScreenModel;

TEST(TerminalUnits, TextColourValues) {
  const struct {
    int value, foreground;
    bool blink;
  } cases[] = {{0, 0, false}, {7, 7, false}, {15, 15, false}, {16, 0, true},
               {130, 2, true}, {2, 2, false}, {31, 15, true}, {143, 15, true}};
  for (const auto& c : cases) {
    ScreenModel model;
    model.SetTextColor(c.value);
    EXPECT_EQ(model.attribute().foreground, c.foreground) << c.value;
    EXPECT_EQ(model.attribute().blink, c.blink) << c.value;
  }
}

TEST(TerminalUnits, ImpossibleWindowsAreIgnored) {
  const struct {
    int left, top, right, bottom;
  } cases[] = {{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26},
               {10, 1, 9, 25}, {1, 10, 80, 9}};
  for (const auto& c : cases) {
    ScreenModel model;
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
  EXPECT_EQ(one.At(5, 5).character, ' ');
  EXPECT_EQ(one.Column(), 1);
  EXPECT_EQ(one.Row(), 1);
}

TEST(TerminalUnits, BackspaceStaysInTheWindow) {
  ScreenModel model;
  model.SetWindow(10, 5, 12, 6);
  model.Clear();
  for (char c : std::string("abcd")) model.Put(static_cast<unsigned char>(c));
  EXPECT_EQ(model.ScreenColumn(), 11);
  EXPECT_EQ(model.ScreenRow(), 6);
  model.Backspace();
  model.Backspace();  // back over the wrap to the end of the row above
  EXPECT_EQ(model.ScreenColumn(), 12);
  EXPECT_EQ(model.ScreenRow(), 5);
  EXPECT_EQ(model.At(12, 5).character, ' ');
  EXPECT_EQ(model.At(10, 6).character, ' ');
  model.Backspace();
  model.Backspace();
  model.Backspace();  // at the window's top-left: nothing
  EXPECT_EQ(model.ScreenColumn(), 10);
  EXPECT_EQ(model.ScreenRow(), 5);
}

TEST(TerminalUnits, ScrollsThatTheTerminalCanRepeat) {
  ScreenModel model;
  model.Clear();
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
  partial.GoTo(1, 8);
  partial.LineEnd();
  EXPECT_TRUE(partial.changes().scroll_mixed) << "a narrow window is drawn, not scrolled";
  EXPECT_EQ(partial.changes().dirty_rows, ((1u << 15) - 1) & ~((1u << 7) - 1));
}

std::vector<Key> Decode(const std::string& bytes, bool timeout_at_end = false) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  Key key;
  for (unsigned char b : bytes) {
    decoder.Feed(b);
    while (decoder.Next(key)) keys.push_back(key);
  }
  if (timeout_at_end) decoder.Timeout();
  while (decoder.Next(key)) keys.push_back(key);
  return keys;
}

std::string Describe(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& k : keys) {
    switch (k.kind) {
      case KeyKind::kCharacter:
        out += k.character == 0x1B ? std::string("<esc>") : std::string(1, static_cast<char>(k.character));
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
    std::string bytes;
    bool timeout;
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
      {"\xe2\x98\x83z", false, "z"},       // no code page 437 glyph
      {"\xc3z", false, "z"},               // broken UTF-8
      {"\xff\xfez", false, "z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(Decode(c.bytes, c.timeout)), c.keys) << c.bytes;
  }
}

TEST(TerminalUnits, CodePageGlyphsAreNeverControls) {
  std::set<char32_t> seen;
  for (int c = 0; c < 256; ++c) {
    const std::string_view glyph = dos::Cp437Glyph(static_cast<unsigned char>(c));
    ASSERT_FALSE(glyph.empty());
    for (unsigned char b : glyph) {
      EXPECT_FALSE(b < 0x20 || b == 0x7F) << c;
      EXPECT_FALSE(b >= 0x80 && b < 0xA0 && glyph.size() == 1) << c;
    }
    const char32_t code = dos::Cp437CodePoint(static_cast<unsigned char>(c));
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
  for (const auto& k : known) EXPECT_EQ(dos::Cp437Glyph(k.c), k.utf8) << int{k.c};
}

TEST(TerminalUnits, AsciiGlyphsAreOnePrintableByteEach) {
  for (int c = 0; c < 256; ++c) {
    const std::string_view glyph = dos::Cp437AsciiGlyph(static_cast<unsigned char>(c));
    ASSERT_EQ(glyph.size(), 1u) << c;
    EXPECT_TRUE(glyph[0] >= 0x20 && glyph[0] < 0x7F) << c;
    if (c >= 0x20 && c < 0x7F) {
      EXPECT_EQ(glyph[0], c) << "ASCII stays itself";
    }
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
    EXPECT_EQ(dos::Cp437AsciiGlyph(k.c), std::string(1, k.ascii)) << int{k.c};
}

TEST(TerminalUnits, LineEndAtTheBottomIsAScrollNotARepaint) {
  ScreenModel model;
  console::TerminalRenderer renderer;
  std::string out;
  model.Clear();
  for (int row = 1; row <= 25; ++row) {
    model.GoTo(1, row);
    for (int i = 0; i < 79; ++i) model.Put(static_cast<unsigned char>('a' + row % 26));
  }
  renderer.Render(model, out);
  model.ResetChanges();
  out.clear();
  model.LineEnd();
  model.Put('z');
  renderer.Render(model, out);
  EXPECT_EQ(out, "\x1b[1;25r\x1b[1S\x1b[r\x1b[25Hz");
}

}  // namespace
