// The special edition at the keyboard and at its table's bound: "Directory: " asked once and
// any line taken, the path shown in the echo, no directory list needed, and 1000 entries.
#include <gtest/gtest.h>

#include <filesystem>

#include "copier_desk.hpp"

namespace copier_test {
namespace {

using testing_support::ScreenReplay;

const std::string kTitle = "Tarn Lofter  Vr 1.0  by Arlo Kesterman";

TEST(SpecialEdition, TypedOrder) {
  Desk desk;
  std::filesystem::remove(desk.path() / "DIRLIST");
  desk.Write("HERE.ZIP", Desk::Content("HERE.ZIP"));
  Copier copier(desk, "copyspcl");
  TerminalSession& t = copier.t();
  ASSERT_TRUE(copier.Menu("By Input"));
  ASSERT_TRUE(copier.Name("extra.zip"));
  ASSERT_TRUE(copier.Ask("Directory: ", "D:\\EXTRA\\"));
  ASSERT_TRUE(copier.Name("HERE.ZIP"));
  ASSERT_TRUE(copier.Ask("Directory: ", ""));  // taken as it is, not asked again
  ASSERT_TRUE(copier.Name("DONE"));
  ASSERT_TRUE(copier.Floppy("A:"));
  EXPECT_EQ(copier.End(), 0) << copier.Screen();
  EXPECT_EQ(desk.Read("files.lst"),
            ListFile({kRule, "EXTRA.ZIP            [Dir D:\\EXTRA\\]  is on disk #1",
                      "HERE.ZIP             [Dir ]  is on disk #1", kRule}));
  EXPECT_EQ(Desk::Files(desk.floppy_a()),
            (std::map<std::string, std::string>{{"EXTRA.ZIP", Desk::Content("EXTRA.ZIP")},
                                                {"HERE.ZIP", Desk::Content("HERE.ZIP")}}));
  // The title drawn for a floppy has no edition mark.
  EXPECT_EQ(t.RowText(4), std::string(19, ' ') + kTitle);

  ScreenReplay r(t.Output());
  // The path as typed: the question light blue, the typing light green.
  ASSERT_TRUE(r.AdvanceToText("Directory: D:\\EXTRA\\", 11));
  for (int column = 12; column <= 22; ++column) EXPECT_EQ(r.Cell(column, 11).foreground, 9);
  for (int column = 23; column <= 31; ++column) EXPECT_EQ(r.Cell(column, 11).foreground, 10);
  int name_row = 0;
  ASSERT_TRUE(r.AdvanceUntil([&] {
    // The echo's last line, not the question the name was typed at.
    for (int row = 10; row <= 15; ++row)
      if (WindowText(r, row) == "File Name: extra.zip" &&
          WindowText(r, row - 2).rfind("Drive/Path: ", 0) == 0)
        name_row = row;
    return name_row > 0;
  }));
  EXPECT_EQ(WindowText(r, name_row - 2), "Drive/Path: D:\\EXTRA\\");
  EXPECT_EQ(WindowText(r, name_row - 1), "Directory: D:\\EXTRA\\");
  EXPECT_EQ(r.Cell(24, name_row - 2).foreground, 14);
  EXPECT_EQ(r.Cell(23, name_row - 1).foreground, 14);
}

// 1000 entries, the leading marker counted, are taken; one more is refused.
TEST(SpecialEdition, TableBound) {
  std::vector<std::string> lines;
  for (int i = 0; i < 998; ++i) {
    lines.push_back("NOSUCH.ZIP");
    lines.push_back("D:\\EXTRA\\");
  }
  lines.push_back("EXTRA.ZIP");
  lines.push_back("D:\\EXTRA\\");
  {
    Desk desk;
    desk.Write("order.txt", Order(lines));
    Copier copier(desk, "copyspcl");
    ASSERT_TRUE(copier.Menu("1"));
    ASSERT_TRUE(copier.FileName("order.txt"));
    ASSERT_TRUE(copier.Floppy("A:"));
    EXPECT_EQ(copier.End(), 0) << copier.Screen();
    EXPECT_EQ(desk.Read("files.lst"),
              ListFile({kRule, "EXTRA.ZIP            [Dir D:\\EXTRA\\]  is on disk #1", kRule}));
    std::string kopalo;
    for (int i = 0; i < 998; ++i) kopalo += "D:\\EXTRA\\NOSUCH.ZIP not found!\r\n";
    EXPECT_EQ(desk.Read("KOPALO.TXT"), kopalo);
  }
  lines.push_back("DISK");
  {
    Desk desk;
    desk.Write("order.txt", Order(lines));
    Copier copier(desk, "copyspcl");
    ASSERT_TRUE(copier.Menu("1"));
    ASSERT_TRUE(copier.FileName("order.txt"));
    EXPECT_EQ(copier.End(), 1) << copier.Screen();
    std::string window;
    for (int row = 8; row <= 15; ++row) window += WindowText(copier.t(), row) + "\n";
    EXPECT_NE(window.find("1000"), std::string::npos) << window;
    EXPECT_FALSE(desk.dir().Exists("files.lst"));
  }
}

}  // namespace
}  // namespace copier_test
