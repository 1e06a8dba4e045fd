/*
 * Pins down how a bounded string drops whatever exceeds its capacity, at construction, append or
 * join, and how it answers positions outside its text.
 */
#include "base/short_string.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShortString, AssignmentKeepsTheFirstCharactersUpToTheMaximum) {
  const struct {
    std::string input;
    std::string kept;
  } cases[] = {
      {"", ""},
      {"GAME.ZIP", "GAME.ZIP"},
      {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"},
      {std::string("A\0B", 3), std::string("A\0B", 3)},
  };
  for (const auto& c : cases) {
    base::ShortString<15> s(c.input);
    // The view carries its length, so the NUL in "A\0B" counts as a character.
    EXPECT_EQ(s.view(), c.kept) << c.input;
  }
}

TEST(ShortString, JoiningCutsAt255) {
  const std::string half(200, 'x');
  EXPECT_EQ(base::Join(half, half).size(), 255u);
  EXPECT_EQ(base::Join("N:\\12\\", "GAME.ZIP").view(), "N:\\12\\GAME.ZIP");
  base::ShortString<10> path("N:\\12\\");
  path.append("GAME.ZIP");
  // The prefix takes 6 of the 10 places, leaving 4 for "GAME".
  EXPECT_EQ(path.view(), "N:\\12\\GAME");
}

TEST(ShortString, PositionsCountFromOne) {
  base::ShortString<20> s("abc");
  EXPECT_EQ(s.at(1), 'a');
  EXPECT_EQ(s.at(3), 'c');
  // Past the length 3, though within the capacity 20.
  EXPECT_EQ(s.at(4), '\0');
  EXPECT_EQ(s.at(0), '\0');
}

}  // namespace
