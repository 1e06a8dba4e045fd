// The report's date line, for dates the whole-program tests cannot choose.
#include <gtest/gtest.h>

#include "report.hpp"

namespace {

TEST(DateLine, MonthAndDayTakeTwoDigitsTheYearItsOwn) {
  const struct {
    run::Date date;
    const char* line;
  } cases[] = {
      {{1996, 7, 3}, "07 - 03 - 1996"},
      {{1995, 11, 25}, "11 - 25 - 1995"},
      {{2000, 1, 10}, "01 - 10 - 2000"},
      {{2026, 12, 9}, "12 - 09 - 2026"},
  };
  for (const auto& c : cases) EXPECT_EQ(checkers::DateLine(c.date).view(), c.line);
}

}  // namespace
