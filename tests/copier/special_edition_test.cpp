// The special edition at the keyboard and with an order on standard input: "Directory: "
// asked once and any line taken, the path shown in the echo, no directory list needed, the
// title's edition mark at start-up only. (Its order file is in the road of copy runs, its
// table's bound with the standard edition's.)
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

// The special edition reads no directory list: none is there for it.
void RemoveDirList(const Desk& desk) { std::filesystem::remove(desk.path() / "DIRLIST"); }

// The order on standard input after an empty file name that ended in CR LF: its LF starts no
// order line, so names and paths stay paired.
TEST(SpecialEdition, OrderOnStandardInputAfterAnAnswerEndedByCrLf) {
  Desk desk;
  RemoveDirList(desk);
  const Outcome r = desk.Run("1\r\n\r\nEXTRA.ZIP\r\nD:\\EXTRA\\\r\n\x1a\r\nA:\r\n", "copyspcl");
  EXPECT_EQ(r.run.exit_code, 0) << r.run.out << r.run.err;
  EXPECT_EQ(r.list, ListFile({kRule, Line("EXTRA.ZIP", "D:\\EXTRA\\", 1), kRule}));
  EXPECT_EQ(r.floppy_a, (Files{{"EXTRA.ZIP", Desk::Content("EXTRA.ZIP")}}));
  EXPECT_EQ(r.log, std::nullopt);
}

TEST(SpecialEdition, EchoesTitleAndKeyboard) {
  {
    Desk desk;
    RemoveDirList(desk);
    desk.Write("order.txt", Order({"EXTRA.ZIP", "D:\\EXTRA\\"}));
    const Outcome r = desk.Run("1\norder.txt\nA:\n", "copyspcl");
    EXPECT_NE(r.run.err.find("Path->: D:\\EXTRA\\\nDirectory: D:\\EXTRA\\\nFile Name: EXTRA.ZIP\n"),
              std::string::npos)
        << r.run.err;
    EXPECT_EQ(Count(r.run.err, " (Spcl Vr)          Tarn Lofter"), 1u) << "the mark at start-up";
    EXPECT_EQ(Count(r.run.err, kTitle), 2u);
  }
  Desk desk;
  RemoveDirList(desk);
  const Outcome r = desk.Run("2\nEXTRA.ZIP\nD:\\EXTRA\\\ndisk\nDONE\nA:\nA:\n", "copyspcl");
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  // With no terminal what is typed is not echoed.
  EXPECT_NE(r.run.err.find("File Name: \nDirectory: \nDrive/Path: D:\\EXTRA\\\n"
                           "Directory: D:\\EXTRA\\\nFile Name: EXTRA.ZIP\n"),
            std::string::npos)
      << r.run.err;
  EXPECT_NE(r.run.err.find("Drive/Path: 0\nDirectory: 0\nFile Name: DISK\n"), std::string::npos);
  EXPECT_EQ(Count(r.run.err, "Directory #: "), 0u);
  EXPECT_EQ(r.list, ListFile({kRule, Line("EXTRA.ZIP", "D:\\EXTRA\\", 1), kRule, kRule}));
}

}  // namespace
}  // namespace copier_test
