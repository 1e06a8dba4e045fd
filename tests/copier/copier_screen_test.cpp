// The screen of a copy run at its key moments, in colour and in black and white: the floppy
// question, a file located and being copied, "Copied to disk!", a file not found, and the
// closing screen. What stands only for a moment (pauses are skipped) is looked at in a replay
// of everything the copier sent to the terminal.
#include <gtest/gtest.h>

#include "copier_desk.hpp"

namespace copier_test {
namespace {

using testing_support::ScreenReplay;

const std::string kTitle = "Tarn Lofter  Vr 1.0  by Arlo Kesterman";

// The cells of a replayed row: colour and blinking, on black.
void ExpectReplaySpan(const ScreenReplay& r, int row, int first, int last, int foreground,
                      bool blink, const std::string& what) {
  for (int column = first; column <= last; ++column) {
    const auto cell = r.Cell(column, row);
    EXPECT_EQ(cell.foreground, foreground) << what << " column " << column;
    EXPECT_EQ(cell.background, 0) << what << " column " << column;
    EXPECT_EQ(cell.blink, blink) << what << " column " << column;
  }
}

class CopyScreenTest : public testing::TestWithParam<bool> {};

TEST_P(CopyScreenTest, KeyMoments) {
  const bool mono = GetParam();
  auto colour = [&](int c) { return mono ? 15 : c; };
  Desk desk;
  desk.Write("order.txt", Order({"GAME.ZIP", "12", "NOSUCH.ZIP", "12"}));
  Copier copier(desk, "copyorder",
                mono ? std::vector<std::string>{"MONO"} : std::vector<std::string>{});
  ASSERT_TRUE(copier.Menu("1"));
  ASSERT_TRUE(copier.FileName("order.txt"));
  ASSERT_TRUE(copier.WaitForFloppyQuestion(false));
  TerminalSession& t = copier.t();
  ASSERT_TRUE(t.WaitUntilWaitingForKey());
  // The question: its two first lines, five coloured pieces, the normal cursor after them.
  EXPECT_EQ(WindowText(t, 8), "Please enter a new disk.");
  ExpectSpans(t, 8, {{12, 36, colour(9)}}, "first line");
  ExpectSpans(
      t, 10,
      {{12, 17, 15}, {18, 22, colour(12)}, {23, 23, colour(9)}, {24, 27, colour(12)}, {28, 40, 15}},
      "question");
  for (int row : {9, 11, 12, 13, 14, 15}) EXPECT_EQ(WindowText(t, row), "") << row;
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_EQ(t.CursorShape(), 2);
  t.Type("A:");
  ASSERT_TRUE(t.WaitForCursor(43, 10));
  ExpectSpans(t, 10, {{41, 42, colour(10)}}, "answer");
  t.Type("\r");
  ASSERT_EQ(copier.End(), 0);

  ScreenReplay r(t.Output());
  ASSERT_TRUE(r.AdvanceToText("Now attempting to copy to disk.", 10));
  EXPECT_EQ(r.RowText(4), std::string(19, ' ') + kTitle) << "the title drawn again";
  EXPECT_EQ(WindowText(r, 8), "GAME.ZIP located.");
  EXPECT_EQ(WindowText(r, 9), "");
  ExpectReplaySpan(r, 8, 12, 28, colour(14), false, "located");
  ExpectReplaySpan(r, 10, 12, 42, 15, false, "attempting");
  for (int row : {1, 2, 3, 5, 18, 25}) EXPECT_EQ(r.RowText(row), "") << row;

  ASSERT_TRUE(r.AdvanceToText("Copied to disk!", 8));
  EXPECT_EQ(WindowText(r, 8), "Copied to disk!");
  ExpectReplaySpan(r, 8, 12, 26, mono ? 15 : 2, !mono, "copied");

  ASSERT_TRUE(r.AdvanceToText("not found!!!", 8));
  EXPECT_EQ(WindowText(r, 8), "N:\\12\\NOSUCH.ZIP not found!!!");
  ExpectReplaySpan(r, 8, 12, 40, colour(9), false, "not found");
  for (int row = 9; row <= 15; ++row) EXPECT_EQ(WindowText(r, row), "") << row;

  // The closing screen: the title and box stay, the message at the top of the work window,
  // the cursor at the top left corner.
  EXPECT_EQ(WindowText(t, 8), "Kopa-Lo  by  Arlo  Kesterman finished..");
  ExpectSpans(t, 8, {{12, 50, 15}}, "closing message");
  for (int row = 9; row <= 15; ++row) EXPECT_EQ(WindowText(t, row), "") << row;
  EXPECT_EQ(t.RowText(4), std::string(19, ' ') + kTitle);
  EXPECT_EQ(WindowText(t, 6, 10, 10), "\u250c");
  EXPECT_EQ(WindowText(t, 17, 70, 70), "\u2518");
  EXPECT_EQ(t.CursorColumn(), 1);
  EXPECT_EQ(t.CursorRow(), 1);
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_TRUE(t.ModesCanonical());
}

std::string ColourName(const testing::TestParamInfo<bool>& mono) {
  return mono.param ? "BlackAndWhite" : "Colour";
}
INSTANTIATE_TEST_SUITE_P(Colours, CopyScreenTest, testing::Values(false, true), ColourName);

// A floppy question after a copy that did not arrive: its own first line, and the title
// drawn again one column further left.
TEST(CopyScreen, OutOfSpaceQuestion) {
  Desk desk;
  desk.Write("order.txt", Order({"GAME.ZIP", "12"}));
  Copier copier(desk);
  ASSERT_TRUE(copier.Menu("1"));
  ASSERT_TRUE(copier.FileName("order.txt"));
  ASSERT_TRUE(copier.Floppy("C:"));
  ASSERT_TRUE(copier.WaitForFloppyQuestion(true));
  TerminalSession& t = copier.t();
  ASSERT_TRUE(t.WaitUntilWaitingForKey());
  EXPECT_EQ(t.RowText(4), std::string(19, ' ') + kTitle);
  ExpectSpans(t, 8, {{12, 40, 9}}, "out of space");
  ExpectSpans(t, 10, {{12, 17, 15}, {18, 22, 12}, {23, 23, 9}, {24, 27, 12}, {28, 40, 15}},
              "question");
  ASSERT_TRUE(copier.Floppy("QUIT", true));
  EXPECT_EQ(copier.End(), 0);
}

}  // namespace
}  // namespace copier_test
