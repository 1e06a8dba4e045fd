// The table of entries one pass over a listing fills: at the listing's end every entry is
// settled, the one under way and those never found alike, and nothing past the table.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "description_table.hpp"

namespace {

using listdesc::DescriptionTable;
using listdesc::FileName;

std::vector<std::string> LinesOf(const DescriptionTable& table, std::size_t i) {
  std::vector<std::string> lines;
  table.ForEachLine(i, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

TEST(DescriptionTable, TheListingsEndSettlesEveryEntryAndNoMore) {
  const std::vector<FileName> names = {FileName("GAME.ZIP"), FileName("TOOL.ZIP"),
                                       FileName("game.zip"), FileName("NONE.ZIP")};
  DescriptionTable table(names);
  EXPECT_FALSE(table.TakeLine("GAME.ZIP  a game"));
  EXPECT_FALSE(table.TakeLine("          more of it"));
  EXPECT_TRUE(table.TakeLine("OTHER.ZIP another")) << "the game's entry is complete";
  EXPECT_FALSE(table.TakeLine("TOOL.ZIP  a tool"));  // under way at the end
  EXPECT_TRUE(table.Settled(0));
  EXPECT_TRUE(table.Settled(2)) << "the same name, folded";
  EXPECT_FALSE(table.Settled(1));
  EXPECT_FALSE(table.AllSettled());
  table.EndOfListing();
  for (std::size_t i = 0; i < table.name_count(); ++i) EXPECT_TRUE(table.Settled(i)) << i;
  EXPECT_TRUE(table.AllSettled());
  EXPECT_EQ(LinesOf(table, 0),
            (std::vector<std::string>{"GAME.ZIP  a game", "          more of it"}));
  EXPECT_EQ(LinesOf(table, 1), (std::vector<std::string>{"TOOL.ZIP  a tool"}));
  EXPECT_TRUE(LinesOf(table, 3).empty());
}

}  // namespace
