// The test terminal itself: waiting for a moment of the output that later output covered.
#include <gtest/gtest.h>

#include <string>

#include "terminal_harness.hpp"

namespace {

using testing_support::TerminalOptions;
using testing_support::TerminalSession;

// A shell that writes `bytes` with one write and then waits for a line.
TerminalOptions WritesOnce(const std::string& bytes) {
  TerminalOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", "printf '" + bytes + "'; read line"};
  return options;
}

TEST(TerminalHarness, WaitUntilSeenSeesACursorMoveUndoneInTheSameRead) {
  // The cursor goes to row 5, writes there, and comes home again, all in one write: after the
  // read the cursor stands where it started, but it has been away.
  TerminalSession t(WritesOnce("\\033[5;9Hx\\033[H"));
  const bool away = t.WaitUntilSeen([&] { return t.CursorRow() != 1; });
  EXPECT_TRUE(away) << t.ScreenText();
  // Everything read is shown: the rest of the output is not held back.
  EXPECT_TRUE(t.WaitUntil([&] { return t.RowText(5) == "        x"; })) << t.ScreenText();
  EXPECT_TRUE(t.WaitForCursor(1, 1)) << t.ScreenText();
  t.Type("\r");
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST(TerminalHarness, WaitUntilSeenIsFalseWhenTheMomentNeverCame) {
  TerminalOptions options;
  options.program = "/bin/sh";
  options.args = {"-c", "printf '\\033[5;1Hab\\033[H'"};
  TerminalSession t(options);
  EXPECT_FALSE(t.WaitUntilSeen([&] { return t.CursorRow() == 9; })) << t.ScreenText();
  EXPECT_EQ(t.RowText(5), "ab");
  EXPECT_EQ(t.WaitExit(), 0);
}

TEST(TerminalHarness, WaitUntilSeenHoldsAtOnceForWhatIsShownAlready) {
  TerminalSession t(WritesOnce("\\033[3;1Hdone"));
  ASSERT_TRUE(t.WaitForText("done", 3));
  EXPECT_TRUE(t.WaitUntilSeen([&] { return t.CursorRow() == 3; }));
  t.Type("\r");
  EXPECT_EQ(t.WaitExit(), 0);
}

}  // namespace
