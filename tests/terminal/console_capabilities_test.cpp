// What the console sends follows the terminal's description (TERM) and the locale: the same
// screen on every terminal, with only the sequences the terminal has; the plain stream on a
// terminal that cannot place its cursor; ASCII glyphs where the locale is not UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "terminal_harness.hpp"

namespace {

using testing_support::TerminalOptions;
using testing_support::TerminalSession;

TerminalOptions Probe(std::vector<std::string> ops, std::map<std::string, std::string> env) {
  TerminalOptions options;
  options.program = "console_probe";
  options.args = std::move(ops);
  options.cwd = "/tmp";
  options.env = std::move(env);
  return options;
}

// The parameters of every SGR sequence in `output` that sets a colour.
std::vector<std::string> ColourSettings(const std::string& output) {
  static const std::regex sgr("\x1b\\[([0-9;]*)m");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), sgr);
       it != std::sregex_iterator(); ++it) {
    const std::string params = (*it)[1].str();
    static const std::regex colour("(^|;)(3[0-7]|4[0-7]|9[0-7])(;|$)");
    if (std::regex_search(params, colour)) found.push_back(params);
  }
  return found;
}

bool Has(const std::string& output, const std::string& pattern) {
  return std::regex_search(output, std::regex(pattern));
}

TEST(TerminalCapabilities, OnlyWhatTheTerminalsDescriptionHas) {
  // Light red on black, a clear, a run of blanks over text, the cursor hidden, and a scroll
  // of the whole screen: the same screen everywhere.
  const std::vector<std::string> ops = {
      "color", "12",    "background", "0",    "clear", "cursor", "off",   "goto",     "1",
      "3",     "write", "abcdefgh",   "goto", "1",     "3",      "write", "        ", "goto",
      "1",     "25",    "write",      "x",    "line",  "write",  "y"};
  const struct {
    const char* term;
    int foreground;  // of the text, in the terminal
    bool bold;       // the light colour as bold
    bool erase_characters, scroll, cursor;
    const char* restore;
  } cases[] = {
      {"xterm-256color", 12, false, true, true, true, "\x1b[0m\x1b[?25h"},
      {"xterm", 4, true, true, true, true, "\x1b[0m\x1b[?25h"},
      {"linux", 4, true, true, false, false, "\x1b[0m"},  // its cursor sequences add more
      {"vt100", -1, false, false, false, false, "\x1b[0m"},
      {"ansi", 4, true, false, false, false, "\x1b[0m"},  // erases in its own background
      {"no-such-terminal", 4, true, false, false, false, "\x1b[0m"},
      {"", 4, true, false, false, false, "\x1b[0m"},
  };
  for (const auto& c : cases) {
    TerminalSession t(Probe(ops, {{"TERM", c.term}}));
    ASSERT_EQ(t.WaitExit(), 0) << c.term;
    const std::string& out = t.Output();
    EXPECT_EQ(t.RowText(2), "") << c.term << "\n" << t.ScreenText();
    EXPECT_EQ(t.RowText(24), "x") << c.term;
    EXPECT_EQ(t.RowText(25), "y") << c.term;
    EXPECT_EQ(t.Cell(1, 25).foreground, c.foreground) << c.term;
    EXPECT_EQ(t.Cell(1, 25).bold, c.bold) << c.term;
    EXPECT_EQ(t.Cell(2, 25).background, c.foreground == -1 ? -1 : 0) << c.term;
    EXPECT_EQ(Has(out, "\x1b\\[[0-9]+X"), c.erase_characters) << c.term;
    EXPECT_EQ(Has(out, "\x1b\\[[0-9;]*r"), c.scroll) << c.term;
    EXPECT_EQ(Has(out, "\x1b\\[[0-9]*S"), c.scroll) << c.term;
    EXPECT_EQ(Has(out, "\x1b\\[\\?25l"), c.cursor) << c.term;
    const std::vector<std::string> colours = ColourSettings(out);
    EXPECT_EQ(colours.empty(), c.foreground == -1) << c.term;
    const bool light_codes = std::any_of(colours.begin(), colours.end(), [](const std::string& p) {
      return std::regex_search(p, std::regex("(^|;)9[0-7](;|$)"));
    });
    EXPECT_EQ(light_codes, c.foreground == 12) << c.term;
    EXPECT_TRUE(t.CursorVisible()) << c.term;
    const std::string restore = c.restore;
    ASSERT_GE(out.size(), restore.size());
    EXPECT_EQ(out.substr(out.size() - restore.size()), restore) << c.term;
  }
}

TEST(TerminalCapabilities, TerminalThatCannotPlaceItsCursorGetsThePlainStream) {
  // TERM=dumb: text and line ends only, the keyboard in the terminal's own line mode.
  for (const bool utf8 : {true, false}) {
    TerminalSession t(
        Probe({"color", "12", "clear", "cursor", "off", "write", "hi\\xc9\\xcd", "line", "read"},
              {{"TERM", "dumb"}, {"LC_ALL", utf8 ? "C.UTF-8" : "C"}}));
    ASSERT_TRUE(t.WaitForText("hi", 1));
    ASSERT_TRUE(t.WaitUntilWaitingForKey()) << utf8;
    EXPECT_TRUE(t.ModesCanonical()) << utf8;
    t.Type("ab\r");
    ASSERT_EQ(t.WaitExit(), 0) << utf8;
    EXPECT_EQ(t.Output().find('\x1b'), std::string::npos) << utf8;
    EXPECT_EQ(t.RowText(1), utf8 ? "hi\u2554\u2550" : "hi+-") << utf8;
    EXPECT_EQ(t.RowText(2), "ab") << "echoed by the terminal itself";
    EXPECT_EQ(t.RowText(3), "<ab>") << t.ScreenText();
  }
}

TEST(TerminalCapabilities, LocaleThatIsNotUtf8GetsAsciiGlyphs) {
  const std::vector<std::string> ops = {
      "clear", "box", "1",  "1", "3",    "5", "S", "box",   "1",
      "7",     "3",   "11", "D", "goto", "1", "5", "write", "\\xe9\\x1b\\xdb\\xb0\\x01\\x82t\\xe9"};
  const struct {
    std::map<std::string, std::string> env;
    bool ascii;
  } cases[] = {
      {{{"LC_ALL", "C"}}, true},
      {{{"LC_ALL", "POSIX"}}, true},
      {{{"LC_ALL", ""}, {"LANG", "C"}}, true},
      {{{"LC_ALL", ""}, {"LC_CTYPE", "xx_XX.ISO-8859-1"}, {"LANG", "C.UTF-8"}}, true},
      {{{"LC_ALL", ""}, {"LANG", "C.UTF-8"}}, false},
      {{{"LC_ALL", ""}, {"LANG", "xx_XX.utf8"}}, false},  // not installed, but UTF-8 by name
  };
  for (const auto& c : cases) {
    std::string what;
    for (const auto& [name, value] : c.env) what += name + "=" + value + " ";
    TerminalSession t(Probe(ops, c.env));
    ASSERT_EQ(t.WaitExit(), 0) << what;
    if (c.ascii) {
      EXPECT_EQ(t.RowText(1), "+---+ +---+") << what;
      EXPECT_EQ(t.RowText(2), "|   | |   |") << what;
      EXPECT_EQ(t.RowText(3), "+---+ +---+") << what;
      EXPECT_EQ(t.RowText(5), "T<##oetT") << what;
      for (const unsigned char byte : t.Output()) EXPECT_LT(byte, 0x80) << what;
    } else {
      EXPECT_EQ(t.RowText(1), "\u250c\u2500\u2500\u2500\u2510 \u2554\u2550\u2550\u2550\u2557")
          << what;
      EXPECT_EQ(t.RowText(5), "\u0398\u2190\u2588\u2591\u263a\u00e9t\u0398") << what;
    }
  }
}

}  // namespace
