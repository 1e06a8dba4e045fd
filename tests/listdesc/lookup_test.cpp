// Finding a directory's listing through "finddsc.drs" and copying one file's entry from it.
#include <gtest/gtest.h>

#include "listdesc_board.hpp"

namespace listdesc_test {
namespace {

using testing_support::CrLfLines;

// A case gives everything except "files.lst", which the test builds from the names. Empty entries
// mean that nothing follows the heading; the screen still needs one path for each name, because a
// listing is shown whether or not the name is found in it.
struct LookupCase {
  const char* what;
  std::map<std::string, std::string> files;  // finddsc.drs, the listings
  std::vector<std::string> names;            // file lines of directory 5, in order
  std::vector<std::string> entries;          // what follows the heading
  std::vector<std::string> screen;
};

// Puts the description into a failure report, where GoogleTest would otherwise print the struct as
// raw bytes.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.what; }

// Empty, as the cases carry all the data. Two instantiations use it: Index for the way from a
// directory to its listing, Entries for the copying out of that listing.
class Lookup : public testing::TestWithParam<LookupCase> {};

// Each name goes the whole way: its directory is looked up in the index, the path of the listing
// appears on the screen, and the listing is searched for a line that begins with the name. The
// complete letter is compared, so a line too many fails the test just as a missing one does.
TEST_P(Lookup, CopiesTheEntry) {
  const LookupCase& c = GetParam();
  std::vector<std::string> lines;
  // All names share directory 5, so they form a single group with one heading, however many there
  // are. A case must have the text 5 in its index for its listing to be found.
  for (const std::string& name : c.names) lines.push_back(ListLine(name, "5"));
  // The parameter is const, so the list is added to a copy of its files.
  auto files = c.files;
  files["files.lst"] = CustomerList(lines);
  const Outcome outcome = RunListdesc(files);
  EXPECT_EQ(outcome.run.exit_code, 0) << outcome.run.out << outcome.run.err;
  // The heading is expected even when there are no entries, since it belongs to the group and does
  // not wait for a match.
  EXPECT_EQ(outcome.letter, LetterWith(Lines({Heading(19, "05"), c.entries})));
  EXPECT_EQ(outcome.screen, c.screen);
}

const std::string kIndex = CrLfLines({"5", "P:\\L"});

// A listing whose index names it P:\L, for the entry tests.
std::map<std::string, std::string> Listing(const std::string& bytes) {
  // The path P:\L in the index is the key P/L here, because drive P: is the subdirectory P. The
  // bytes go into the file as given, so each case chooses its own line ends and may leave out the
  // last one.
  return {{"finddsc.drs", kIndex}, {"P/L", bytes}};
}

// An entry that starts just before the 64 KiB read buffer ends and goes on past it.
std::string AcrossTheBuffer() {
  std::string bytes;
  while (bytes.size() < 65536 - 20) bytes += std::string(99, 'F') + "\r\n";
  return bytes + "GAME.ZIP  crosses the end of one read\r\n  and goes on\r\nNEXT.ZIP\r\n";
}

// This line has 310 characters: 10 for the name and blanks, then 300 x. Cut to 255 it keeps 245 x;
// as a continuation line, with a blank in front, it has 311 and keeps 244. Its case expects just
// these two lines, so the 55 and 56 characters cut off are dropped and not taken for lines of
// their own.
const std::string kLong = "GAME.ZIP  " + std::string(300, 'x');

// The index is walked in pairs, and the last pair whose text matches wins. In 5, 5, P:\B the
// second line is the path of the first, so the listing is the file named 5; were it compared as
// well, the later match would lead to P:\B. The whole text must match: neither 05 nor 5 with a
// blank after it is 5, and without a match the listing is the file NONE. The path P:\PCB\GEN\DIR96
// is replaced by P:\PCB\MAIN\DIR96, but in small letters it is opened as it stands.
INSTANTIATE_TEST_SUITE_P(
    Index, Lookup,
    testing::Values(
        LookupCase{"the path after the later of two lines",
                   {{"finddsc.drs", CrLfLines({"5", "P:\\A", "7", "P:\\C", "5", "P:\\B"})},
                    {"P/A", "GAME.ZIP  from a\r\n"},
                    {"P/B", "GAME.ZIP  from b\r\n"}},
                   {"GAME.ZIP"},
                   {"GAME.ZIP  from b"},
                   {"P:\\B"}},
        LookupCase{"05 and 5 with a blank do not match 5: the listing NONE",
                   {{"finddsc.drs", CrLfLines({"05", "P:\\A", "5 ", "P:\\A"})},
                    {"P/A", "GAME.ZIP  from a\r\n"},
                    {"NONE", "GAME.ZIP  from none\r\n"}},
                   {"GAME.ZIP"},
                   {"GAME.ZIP  from none"},
                   {"NONE"}},
        LookupCase{"a path line is taken, never compared",
                   {{"finddsc.drs", CrLfLines({"5", "5", "P:\\B"})},
                    {"5", "GAME.ZIP  from the file named 5\r\n"},
                    {"P/B", "GAME.ZIP  from b\r\n"}},
                   {"GAME.ZIP"},
                   {"GAME.ZIP  from the file named 5"},
                   {"5"}},
        LookupCase{"an index with LF line ends",
                   {{"finddsc.drs", "7\nP:\\C\n5\nP:\\B\n"}, {"P/B", "GAME.ZIP  from b\r\n"}},
                   {"GAME.ZIP"},
                   {"GAME.ZIP  from b"},
                   {"P:\\B"}},
        LookupCase{"an index with CR line ends",
                   {{"finddsc.drs", "7\rP:\\C\r5\rP:\\B"}, {"P/B", "GAME.ZIP  from b\r\n"}},
                   {"GAME.ZIP"},
                   {"GAME.ZIP  from b"},
                   {"P:\\B"}},
        LookupCase{"the moved listing is read from its new place",
                   {{"finddsc.drs", CrLfLines({"5", "P:\\PCB\\GEN\\DIR96"})},
                    {"P/PCB/GEN/DIR96", "GAME.ZIP  old place\r\n"},
                    {"P/PCB/MAIN/DIR96", "GAME.ZIP  new place\r\n"}},
                   {"GAME.ZIP"},
                   {"GAME.ZIP  new place"},
                   {"P:\\PCB\\MAIN\\DIR96"}},
        LookupCase{"the moved listing in other letters is opened as named",
                   {{"finddsc.drs", CrLfLines({"5", "p:\\pcb\\gen\\dir96"})},
                    {"P/PCB/GEN/DIR96", "GAME.ZIP  old place\r\n"},
                    {"P/PCB/MAIN/DIR96", "GAME.ZIP  new place\r\n"}},
                   {"GAME.ZIP"},
                   {"GAME.ZIP  old place"},
                   {"p:\\pcb\\gen\\dir96"}}),
    CaseName<LookupCase>);

// A line matches when it begins with the whole name, letter case ignored. For README, the line
// READ is too short, and README.TXT comes before the exact README, so README.TXT is copied. A name
// of length 0 matches the first line. The entry then takes the lines that begin with a blank and
// stops at the first that does not: an empty line, a tab or the next file name ends it. When the
// same name is asked for again, its entry must be found again, although the first copy has already
// gone past it.
INSTANTIATE_TEST_SUITE_P(
    Entries, Lookup,
    testing::Values(LookupCase{"found in any letter case, written in its own",
                               Listing(CrLfLines({"game.zip  lower case", " more"})),
                               {"GAME.ZIP"},
                               {"game.zip  lower case", " more"},
                               {"P:\\L"}},
                    LookupCase{"compared on the name's length only; a shorter line never matches",
                               Listing(CrLfLines({"READ", "README.TXT  long", "README  exact"})),
                               {"README"},
                               {"README.TXT  long"},
                               {"P:\\L"}},
                    LookupCase{"an empty name matches the first line",
                               Listing(CrLfLines({"FIRST.ZIP  first", " more", "SECOND.ZIP"})),
                               {""},
                               {"FIRST.ZIP  first", " more"},
                               {"P:\\L"}},
                    LookupCase{"the same file twice is copied twice",
                               Listing(CrLfLines({"GAME.ZIP  game", " more", "X"})),
                               {"GAME.ZIP", "GAME.ZIP"},
                               {"GAME.ZIP  game", " more", "GAME.ZIP  game", " more"},
                               {"P:\\L", "P:\\L"}},
                    LookupCase{"only the first match counts",
                               Listing(CrLfLines({"GAME.ZIP  one", "GAME.ZIP  two"})),
                               {"GAME.ZIP"},
                               {"GAME.ZIP  one"},
                               {"P:\\L"}},
                    LookupCase{"an entry on the last line, without a line end",
                               Listing("OTHER\r\nGAME.ZIP  last"),
                               {"GAME.ZIP"},
                               {"GAME.ZIP  last"},
                               {"P:\\L"}},
                    LookupCase{"a continuation line that ends the file",
                               Listing("GAME.ZIP  game\r\n  last words"),
                               {"GAME.ZIP"},
                               {"GAME.ZIP  game", "  last words"},
                               {"P:\\L"}},
                    LookupCase{"an empty listing", Listing(""), {"GAME.ZIP"}, {}, {"P:\\L"}},
                    LookupCase{"not in the listing",
                               Listing(CrLfLines({"OTHER.ZIP", " GAME.ZIP"})),
                               {"GAME.ZIP"},
                               {},
                               {"P:\\L"}},
                    LookupCase{"an empty line ends the entry",
                               Listing(CrLfLines({"GAME.ZIP  game", " more", "", " not this"})),
                               {"GAME.ZIP"},
                               {"GAME.ZIP  game", " more"},
                               {"P:\\L"}},
                    LookupCase{"only a blank continues the entry, not a tab",
                               Listing(CrLfLines({"GAME.ZIP  game", "\tnot this"})),
                               {"GAME.ZIP"},
                               {"GAME.ZIP  game"},
                               {"P:\\L"}},
                    LookupCase{"a listing with CR line ends",
                               Listing("OTHER\r x\rGAME.ZIP  cr\r more\rNEXT\r"),
                               {"GAME.ZIP"},
                               {"GAME.ZIP  cr", " more"},
                               {"P:\\L"}},
                    LookupCase{"a listing with LF line ends",
                               Listing("OTHER\n x\nGAME.ZIP  lf\n more\nNEXT\n"),
                               {"GAME.ZIP"},
                               {"GAME.ZIP  lf", " more"},
                               {"P:\\L"}},
                    LookupCase{"a line of more than 255 keeps its first 255",
                               Listing(kLong + "\r\n" + " " + kLong + "\r\n"),
                               {"GAME.ZIP"},
                               {kLong.substr(0, 255), (" " + kLong).substr(0, 255)},
                               {"P:\\L"}},
                    LookupCase{"an entry across the end of a read",
                               Listing(AcrossTheBuffer()),
                               {"GAME.ZIP"},
                               {"GAME.ZIP  crosses the end of one read", "  and goes on"},
                               {"P:\\L"}},
                    // The letter is made before the listings are read: a listing that is the letter
                    // itself, however spelled, is the letter being written, which holds no entry.
                    LookupCase{"a listing that is the letter being written",
                               {{"finddsc.drs", CrLfLines({"5", "files.dsc"})}},
                               {"GAME.ZIP", "TOOL.ZIP"},
                               {},
                               {"files.dsc", "files.dsc"}},
                    LookupCase{"the letter spelled otherwise, with an old letter there",
                               {{"finddsc.drs", CrLfLines({"5", ".\\FILES.DSC."})},
                                {"files.dsc", "GAME.ZIP  a line of the old letter\r\n"}},
                               {"GAME.ZIP"},
                               {},
                               {".\\FILES.DSC."}},
                    LookupCase{"the letter by another path, no old letter",
                               {{"finddsc.drs", CrLfLines({"5", "P\\..\\Files.Dsc"})}},
                               {"GAME.ZIP"},
                               {},
                               {"P\\..\\Files.Dsc"}},
                    LookupCase{"a listing cut by Ctrl-Z",
                               Listing("GAME.ZIP  game\r\n more\x1A more after the end\r\n"),
                               {"GAME.ZIP"},
                               {"GAME.ZIP  game", " more"},
                               {"P:\\L"}}),
    CaseName<LookupCase>);

// A path from the index reaches the screen as characters: an ESC in it is shown, never sent.
TEST(Screen, ShowsControlBytesOfAPathAsCharacters) {
  // The same ESC stands in the index and in the name of the listing file, so the entry is found
  // only when the path is opened with its bytes unchanged. Only what is shown differs.
  const Outcome outcome = RunListdesc({
      {"files.lst", CustomerList({ListLine("GAME.ZIP", "5")})},
      {"finddsc.drs", CrLfLines({"5", "P:\\L\x1B[2J"})},
      {"P/L\x1B[2J", "GAME.ZIP  game\r\n"},
  });
  EXPECT_EQ(outcome.run.exit_code, 0) << outcome.run.err;
  EXPECT_EQ(outcome.letter, LetterWith(Lines({Heading(19, "05"), {"GAME.ZIP  game"}})));
  // U+2190 is the left arrow, the character that code page 437 has for byte 0x1B. The [2J after it
  // stays plain text; behind a real ESC it would tell a terminal to clear its screen.
  EXPECT_EQ(outcome.screen, std::vector<std::string>{"P:\\L\u2190[2J"});
  // This searches the whole of standard error, so an ESC anywhere in it fails the test.
  EXPECT_EQ(outcome.run.err.find('\x1B'), std::string::npos);
}

}  // namespace
}  // namespace listdesc_test
