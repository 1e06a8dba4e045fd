// The 8.3 rule: what goes onto a disk, in capitals, and what is refused rather than cut.
#include <gtest/gtest.h>

#include <string>

#include "volume/short_name.hpp"

namespace {

using volume::ToShortName;
using volume::ToVolumeLabel;

// A trailing dot goes away with its empty extension, `12345678.123` fills both parts to the limit,
// and the punctuation DOS allows passes unchanged.
TEST(ShortName, TakesDosNamesInCapitals) {
  const struct {
    const char* given;
    const char* on_disk;
  } cases[] = {
      {"game.zip", "GAME.ZIP"},     {"GAME.ZIP", "GAME.ZIP"},         {"ReadMe", "README"},
      {"README.", "README"},        {"12345678.123", "12345678.123"}, {"-D", "-D"},
      {"~cp1$x.$$$", "~CP1$X.$$$"}, {"a!#%&$.()@", "A!#%&$.()@"},     {"^_`{}~.b-c", "^_`{}~.B-C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const volume::ShortName name = ToShortName(c.given);
    EXPECT_TRUE(name.ok()) << name.problem;
    EXPECT_EQ(name.name, c.on_disk);
  }
}

// Each `why` is only a fragment of the message, enough to tell one reason from another. A device
// name is refused with an extension too, as `con.txt` shows.
TEST(ShortName, RefusesWhatDoesNotFitAndSaysWhy) {
  const struct {
    const char* given;
    const char* why;
  } cases[] = {
      {"gamefile9.zip", "more than 8 characters before the dot"},
      {"game.text", "more than 3 characters after the dot"},
      {"a.b.c", "more than one dot"},
      {"my game.zip", "blank"},
      {"game+1.zip", "\"+\""},
      {"caf\xe9.txt", "which no DOS name can hold"},
      {".profile", "nothing comes before the dot"},
      {"", "empty"},
      {"con.txt", "device"},
      {"LPT1", "device"},
      {"a*.zip", "\"*\""},
      {"it's.zip", "\"'\", which the FAT tools cannot write into a name as it is"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const volume::ShortName name = ToShortName(c.given);
    EXPECT_FALSE(name.ok());
    // A refused name comes back empty, so a caller that forgets ok() gets no shortened name to
    // write by mistake.
    EXPECT_EQ(name.name, "");
    EXPECT_NE(name.problem.find(c.why), std::string::npos) << name.problem;
    EXPECT_NE(name.problem.find("is not a DOS file name"), std::string::npos) << name.problem;
  }
  EXPECT_TRUE(ToShortName("LPT0").ok());  // only LPT1 to LPT9 are devices
}

// A label has one field of 11 characters instead of 8 and 3, so a blank inside is allowed, as in
// `ORDER 17`. Twelve letters, an empty label, a leading blank, a dot and a star are refused.
TEST(VolumeLabel, TakesElevenCharactersWithBlanksInside) {
  EXPECT_EQ(ToVolumeLabel("order 17").name, "ORDER 17");
  EXPECT_EQ(ToVolumeLabel("ABCDEFGHIJK").name, "ABCDEFGHIJK");
  for (const char* bad : {"ABCDEFGHIJKL", "", " LEADING", "A.B", "A*B"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ToVolumeLabel(bad).ok());
  }
}

}  // namespace
