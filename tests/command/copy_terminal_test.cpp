// COMMAND.COM with its standard output on a terminal: what it says there never acts on the
// terminal, whatever the names hold.
#include <gtest/gtest.h>

#include <string>

#include "program_runner.hpp"
#include "terminal_harness.hpp"

namespace {

using testing_support::TempDir;
using testing_support::TerminalOptions;
using testing_support::TerminalSession;

TEST(CopyOnATerminal, NamesInMessagesAreShownNotObeyed) {
  TempDir dir;
  dir.Write("board/.keep", "");
  const struct {
    const char* what;
    std::string name;
    std::string shown;
  } cases[] = {
      {"ESC clears the screen", "N:\\A\x1B[2JB", "N:\\A\\x1B[2JB"},
      {"C1 CSI in UTF-8",
       "N:\\A\xC2\x9B"
       "2JB",
       "N:\\A\\xC2\\x9B2JB"},
      {"raw C1 OSC sets the title",
       "N:\\A\x9D"
       "0;owned\x07"
       "B",
       "N:\\A\\x9D0;owned\\x07B"},
      {"invalid UTF-8",
       "N:\\A\xE2\x82"
       "B",
       "N:\\A\\xE2\\x82B"},
  };
  for (const auto& c : cases) {
    TerminalOptions options;
    options.program = "COMMAND.COM";
    options.args = {"/c copy \"" + c.name + "\" A:"};
    options.cwd = dir.path().string();
    options.env = {{"DOS_DRIVE_A", dir.path().string()}, {"DOS_DRIVE_N", (dir / "board").string()}};
    TerminalSession t(options);
    EXPECT_EQ(t.WaitExit(), 1) << c.what;
    std::string output = t.Output();  // the terminal adds a CR to each line end
    std::erase(output, '\r');
    EXPECT_NE(output.find("File not found - " + c.shown + "\n        0 file(s) copied\n"),
              std::string::npos)
        << c.what << ": " << output;
    EXPECT_EQ(output.find(c.name), std::string::npos) << c.what << ": sent as it is";
    EXPECT_EQ(t.RowText(1), "File not found - " + c.shown) << c.what;
  }
}

}  // namespace
