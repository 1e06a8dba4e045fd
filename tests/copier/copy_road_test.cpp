// Whole copier runs from an order file with every floppy question answered, then files.lst,
// KOPALO.TXT, USE.TXT, the floppies and the working directory byte for byte; the copy
// through the real interpreter and its check, and the mends that keep order lines and
// destinations from reaching other files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "case_name.hpp"
#include "copier_desk.hpp"

namespace copier_test {
namespace {

namespace fs = std::filesystem;

// Eight leading blanks and the CR LF count, since USE.TXT is compared whole. One such line is
// expected even after several copies: in the case with C: then A:, the refused copy and two good
// ones leave just this, so USE.TXT holds the last copy's words and not a log.
const std::string kCopied = "        1 file(s) copied\r\n";
// Stands in USE.TXT only while no later copy writes over it. The "quit" case can see it because
// QUIT follows the refused destination at once; the cases that go on to a good floppy end with
// kCopied instead.
const std::string kNotADirectory =
    "The destination is not a directory: nothing was copied, no file was made or replaced.\r\n";

// One answer at the keyboard together with the opening the copier must have shown before it. The
// order of these in a case is the order of typing, so leaving one out shifts the answers after it
// to the wrong question.
struct Question {
  // The mark is needed because the tables are built before a Desk exists, so the host path of its
  // floppy B is not known there; the test puts it in when it types the answer.
  std::string destination;  // "@B": floppy B by its host path
  // True when the answer before this one led to a copy that did not arrive. A question brought on
  // by a DISK line, or the first of a run, keeps the default.
  bool out_of_space = false;
};

// The tables fill this with designated initialisers, which must follow the order of declaration,
// so moving a field breaks them. A field left out is still checked: an empty map means an empty
// floppy, an empty optional means that the file must not exist.
struct RoadCase {
  const char* what{};
  std::vector<std::string> order{};               // lines of order.txt
  std::vector<Question> questions{};              // every floppy question, in order
  std::vector<std::string> list{};                // files.lst after its header
  // The key is a host path below the floppy with forward slashes, whatever was typed: the answer
  // A:\ORDER gives "ORDER/GAME.ZIP". A file that stood on the floppy before the run has to be
  // named here too, as OLD.GIF is, because the whole content is compared.
  std::map<std::string, std::string> floppy_a{};  // path on the floppy: board file it holds
  std::map<std::string, std::string> floppy_b{};
  std::optional<std::string> kopalo{};   // KOPALO.TXT afterwards (none: not there)
  std::optional<std::string> use_txt{};  // USE.TXT afterwards
  // Lets a case show that the log is extended and not begun anew. The old text there ends in two
  // Ctrl-Z bytes, and the expected result has the new line directly after the old one with both
  // bytes gone.
  std::optional<std::string> kopalo_before{};
  // Often bait: a file that would be found or overwritten if the copier took a wrong turn. Each is
  // read back after the run and must hold the same bytes, so a file that the run is meant to
  // change does not belong here.
  std::map<std::string, std::string> more_files{};   // written before the run (relative: bytes)
  std::map<std::string, std::string> left_in_cwd{};  // new files the run leaves: board file
  // The default reads a directory number after each name; "copyspcl" reads a path as text there. A
  // case with path lines that forgets to set this would have its paths read as numbers.
  const char* program = "copyorder";
  // For what Order(order) cannot express: line feeds alone, a Ctrl-Z in the middle, a last line
  // that is missing. When it is set, `order` is ignored, both for writing the file and for the
  // check that it is unchanged.
  std::optional<std::string> order_bytes{};  // order.txt as it is, instead of `order`
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoadCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.what; }

// The name is padded to 21 columns: 8 characters of GAME.ZIP and 13 blanks, then the bracket. The
// disk number counts the floppies asked for so far, including those on which nothing arrived.
std::string Game(int disk) {
  return "GAME.ZIP             [Dir 12]  is on disk #" + std::to_string(disk);
}
std::string Termprog(int disk) {
  return "TERMPROG.ZIP         [Dir 12]  is on disk #" + std::to_string(disk);
}

// For each floppy question in a run's messages, whether it opened with "Out of space, enter
// new disk." (after a copy that did not arrive) rather than "Please enter a new disk.".
std::vector<bool> FloppyQuestions(const std::string& messages) {
  // Has to match the copier's prompt to the letter, the blank at its end included. If the wording
  // changed, no question would be found and the result would be empty, which fails against any
  // case that expects questions.
  const std::string question = "Enter Drive&Path to copy to: ";
  std::vector<bool> out_of_space;
  std::size_t from = 0;
  // Adds one entry for each question found, so comparing the result with a case's flags checks the
  // number of questions as well as their openings.
  for (std::size_t at = messages.find(question); at != std::string::npos;
       at = messages.find(question, at + 1)) {
    // Only the text since the previous question is looked at. Searching all of the messages would
    // let the opening of an earlier question count for this one.
    const std::string before = messages.substr(from, at - from);
    const std::size_t full = before.rfind("Out of space, enter new disk.");
    const std::size_t fresh = before.rfind("Please enter a new disk. \n");
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot be
    // used in a function that returns one. With neither opening present the entry below becomes
    // false and the scan goes on.
    EXPECT_TRUE(full != std::string::npos || fresh != std::string::npos) << before;
    // If both openings stand in the stretch, the later one belongs to the question: "Out of space"
    // at 40 and "Please enter" at 10 give true, the other way round false. The test for npos comes
    // first because npos is the largest value and would win or lose the comparison wrongly.
    out_of_space.push_back(full != std::string::npos &&
                           (fresh == std::string::npos || full > fresh));
    from = at + question.size();
  }
  return out_of_space;
}

// One test body serves four tables, each with its own INSTANTIATE below, so a new expectation in
// the body applies to the cases of all four.
class RoadTest : public testing::TestWithParam<RoadCase> {};

TEST_P(RoadTest, FilesAfterTheRun) {
  const RoadCase& c = GetParam();
  Desk desk;
  desk.Write("order.txt", c.order_bytes ? *c.order_bytes : Order(c.order));
  // This and the files after it must be written before the names are collected below, or the final
  // comparison would take them for something the run made.
  if (c.kopalo_before) desk.Write("KOPALO.TXT", *c.kopalo_before);
  for (const auto& [name, bytes] : c.more_files) desk.Write(name, bytes);
  std::set<std::string> before;
  // Names of the top level only, as the iterator does not go into subdirectories. What lands on a
  // floppy is seen by the comparison of floppy contents instead.
  for (const auto& entry : fs::directory_iterator(desk.path()))
    before.insert(entry.path().filename().string());

  // The menu choice and the name of the order file come first, then one line for each question.
  // Answers "A:" and "B:" make "1\norder.txt\nA:\nB:\n"; an empty destination is a bare line feed,
  // which the copier takes as an answer.
  std::string keyboard = "1\norder.txt\n";
  std::vector<bool> out_of_space;
  for (const Question& q : c.questions) {
    keyboard += (q.destination == "@B" ? desk.floppy_b().string() : q.destination) + "\n";
    out_of_space.push_back(q.out_of_space);
  }
  const Outcome r = desk.Run(keyboard, c.program);
  EXPECT_EQ(r.run.exit_code, 0) << r.run.err;
  // Checked apart from the files because a wrong number of questions moves later answers to other
  // disks; seeing this fail first explains the differences in files.lst and on the floppies that
  // follow from it.
  EXPECT_EQ(FloppyQuestions(r.run.err), out_of_space) << r.run.err;

  EXPECT_EQ(desk.Read("files.lst"), ListFile(c.list));
  // Both sides may be empty, so this also fails when a log exists that the case does not expect.
  // The same holds for USE.TXT below: an order of missing files only hands nothing to the
  // interpreter and expects none.
  EXPECT_EQ(desk.Read("KOPALO.TXT"), c.kopalo);
  EXPECT_EQ(desk.Read("USE.TXT"), c.use_txt);
  // Turns board file names into their bytes, so that a file is known by its content and not by its
  // name. OLD.GIF is expected to hold SUNSET.GIF's bytes, which proves that the ordered GAME.ZIP
  // did not replace it.
  auto holding = [](const std::map<std::string, std::string>& names) {
    std::map<std::string, std::string> files;
    for (const auto& [path, board_name] : names) files[path] = Desk::Content(board_name);
    return files;
  };
  // Equality of the whole map: a file too many on the floppy fails just as a missing or altered
  // one does.
  EXPECT_EQ(Desk::Files(desk.floppy_a()), holding(c.floppy_a)) << "floppy A";
  EXPECT_EQ(Desk::Files(desk.floppy_b()), holding(c.floppy_b)) << "floppy B";
  // Nothing else appeared in the working directory.
  std::set<std::string> expected = before;
  // The names are a set, so adding one that was there before the run, such as an old KOPALO.TXT,
  // changes nothing.
  expected.insert("files.lst");
  if (c.kopalo) expected.insert("KOPALO.TXT");
  if (c.use_txt) expected.insert("USE.TXT");
  for (const auto& [name, board_name] : c.left_in_cwd) {
    expected.insert(name);
    EXPECT_EQ(desk.Read(name), Desk::Content(board_name)) << name;
  }
  std::set<std::string> after;
  for (const auto& entry : fs::directory_iterator(desk.path()))
    after.insert(entry.path().filename().string());
  // Works in both directions, for files that vanished and for files that appeared. If the answer
  // "A: > X" were taken as a redirection, or "NEWNAME" as a file to create, the new name would
  // show up here.
  EXPECT_EQ(after, expected);
  // What stood there before the run stands as it was.
  for (const auto& [name, bytes] : c.more_files) EXPECT_EQ(desk.Read(name), bytes) << name;
  // The order file is itself typed as a destination in one case, so it must be proved unchanged
  // like the files in more_files.
  EXPECT_EQ(desk.Read("order.txt"), c.order_bytes ? *c.order_bytes : Order(c.order));
}

// The road of a run: floppy questions, disks, separators, not-found files, QUIT.
const RoadCase kRoad[] = {
    {.what = "one file that copies at once",
     .order = {"GAME.ZIP", "12"},
     .questions = {{"A:"}},
     .list = {kRule, Game(1), kRule},
     .floppy_a = {{"GAME.ZIP", "GAME.ZIP"}},
     .use_txt = kCopied},
    {.what = "two leading markers make the first floppy disk 2",
     .order = {"DISK", "GAME.ZIP", "12"},
     .questions = {{"A:"}, {"A:"}},
     .list = {kRule, kRule, Game(2), kRule},
     .floppy_a = {{"GAME.ZIP", "GAME.ZIP"}},
     .use_txt = kCopied},
    {.what = "a copy that does not arrive comes again on the next disk",
     .order = {"GAME.ZIP", "12", "TERMPROG.ZIP", "12"},
     .questions = {{"C:"}, {"A:", true}},
     .list = {kRule, kRule, Game(2), Termprog(2), kRule},
     .floppy_a = {{"GAME.ZIP", "GAME.ZIP"}, {"TERMPROG.ZIP", "TERMPROG.ZIP"}},
     .use_txt = kCopied},
    {.what = "a copy that does not arrive twice counts two disks",
     .order = {"GAME.ZIP", "12", "DISK", "TERMPROG.ZIP", "12"},
     .questions = {{"A:"}, {"A:\\NOWHERE\\SUB"}, {"C:", true}, {"B:", true}},
     .list = {kRule, Game(1), kRule, kRule, kRule, Termprog(4), kRule},
     .floppy_a = {{"GAME.ZIP", "GAME.ZIP"}},
     .floppy_b = {{"TERMPROG.ZIP", "TERMPROG.ZIP"}},
     .use_txt = kCopied},
    {.what = "a missing file is added to the end of an old KOPALO_TXT",
     .order = {"NOSUCH.ZIP", "12", "GAME.ZIP", "12"},
     .questions = {{"A:"}},
     .list = {kRule, Game(1), kRule},
     .floppy_a = {{"GAME.ZIP", "GAME.ZIP"}},
     .kopalo = "N:\\1\\OLD.ZIP not found!\r\nN:\\12\\NOSUCH.ZIP not found!\r\n",
     .use_txt = kCopied,
     .kopalo_before = "N:\\1\\OLD.ZIP not found!\r\n\x1a\x1a"},
    {.what = "an order of missing files only",
     .order = {"NOSUCH.ZIP", "12", "GONE.ZIP", "1", "gone.gif", "105"},
     .questions = {{"A:"}},
     .list = {kRule, kRule},
     .kopalo = "N:\\12\\NOSUCH.ZIP not found!\r\nN:\\1\\GONE.ZIP not found!\r\n"
               "P:\\105\\gone.gif not found!\r\n"},
    {.what = "quit in small letters is a destination",
     .order = {"GAME.ZIP", "12"},
     .questions = {{"quit"}, {"QUIT", true}},
     .list = {kRule},
     .use_txt = kNotADirectory},
    {.what = "QUIT ends at once without a closing line",
     .order = {"GAME.ZIP", "12", "DISK", "TERMPROG.ZIP", "12"},
     .questions = {{"A:"}, {"QUIT"}},
     .list = {kRule, Game(1)},
     .floppy_a = {{"GAME.ZIP", "GAME.ZIP"}},
     .use_txt = kCopied},
    {.what = "an order of markers only",
     .order = {"DISK", "disk"},
     .questions = {{"A:"}, {"A:"}, {"A:"}},
     .list = {kRule, kRule, kRule, kRule}},
    {.what = "destinations as a directory a host path and with a trailing backslash",
     .order = {"GAME.ZIP", "12", "DISK", "TERMPROG.ZIP", "12", "Disk", "ARCHIVR.ZIP", "1"},
     .questions = {{"A:\\ORDER"}, {"@B"}, {"a:\\order\\"}},
     .list = {kRule, Game(1), kRule, Termprog(2), kRule,
              "ARCHIVR.ZIP          [Dir 1]  is on disk #3", kRule},
     .floppy_a = {{"ORDER/GAME.ZIP", "GAME.ZIP"}, {"ORDER/ARCHIVR.ZIP", "ARCHIVR.ZIP"}},
     .floppy_b = {{"TERMPROG.ZIP", "TERMPROG.ZIP"}},
     .use_txt = kCopied},
};
INSTANTIATE_TEST_SUITE_P(Road, RoadTest, testing::ValuesIn(kRoad),
                         testing_support::CaseName<RoadCase>);

// The order file's lines as the run takes them.
const RoadCase kOrderFile[] = {
    {.what = "an empty order file asks for one floppy",
     .order = {},
     .questions = {{"A:"}},
     .list = {kRule, kRule}},
    {.what = "a disk line is followed directly by the next name",
     .order = {"GAME.ZIP", "12", "disk", "TERMPROG.ZIP", "12"},
     .questions = {{"A:"}, {"B:"}},
     .list = {kRule, Game(1), kRule, Termprog(2), kRule},
     .floppy_a = {{"GAME.ZIP", "GAME.ZIP"}},
     .floppy_b = {{"TERMPROG.ZIP", "TERMPROG.ZIP"}},
     .use_txt = kCopied},
    {.what = "a name line of 21 characters keeps its first 15",
     .order = {"VERYLONGNAME.ZIPABCDE", "1"},
     .questions = {{"A:"}},
     .list = {kRule, "VERYLONGNAME.ZI      [Dir 1]  is on disk #1", kRule},
     .floppy_a = {{"VERYLONGNAME.ZI", "VERYLONGNAME.ZI"}},
     .use_txt = kCopied},
    {.what = "a trailing blank of a name is kept",
     .order = {"GAME.ZIP ", "12"},
     .questions = {{"A:"}},
     .list = {kRule, kRule},
     .kopalo = "N:\\12\\GAME.ZIP  not found!\r\n"},
    {.what = "numbers further down and with text after them",
     .order = {"GAME.ZIP", "", " 12 old", "NEWGAME.ZIP", "", "", "96", "SUNSET.GIF", "105\tnew"},
     .questions = {{"A:"}},
     .list = {kRule, Game(1), "NEWGAME.ZIP          [Dir 96]  is on disk #1",
              "SUNSET.GIF           [Dir 105]  is on disk #1", kRule},
     .floppy_a = {{"GAME.ZIP", "GAME.ZIP"},
                  {"NEWGAME.ZIP", "NEWGAME.ZIP"},
                  {"SUNSET.GIF", "SUNSET.GIF"}},
     .use_txt = kCopied},
    {.what = "a name in small letters is listed in capitals",
     .order = {"termprog.zip", "12"},
     .questions = {{"A:"}},
     .list = {kRule, Termprog(1), kRule},
     .floppy_a = {{"TERMPROG.ZIP", "TERMPROG.ZIP"}},
     .use_txt = kCopied},
    {.what = "lines ended by a line feed alone",
     .questions = {{"A:"}},
     .list = {kRule, Game(1), Termprog(1), kRule},
     .floppy_a = {{"GAME.ZIP", "GAME.ZIP"}, {"TERMPROG.ZIP", "TERMPROG.ZIP"}},
     .use_txt = kCopied,
     .order_bytes = "GAME.ZIP\n12\nTERMPROG.ZIP\n12"},
    {.what = "the order ends at a Ctrl-Z",
     .questions = {{"A:"}},
     .list = {kRule, Game(1), kRule},
     .floppy_a = {{"GAME.ZIP", "GAME.ZIP"}},
     .use_txt = kCopied,
     .order_bytes = "GAME.ZIP\r\n12\r\n\x1aTERMPROG.ZIP\r\n12\r\n"},
    {.what = "a missing last number is 0 which has no path",
     .questions = {{"A:"}},
     .list = {kRule, kRule},
     .kopalo = "GAME.ZIP not found!\r\n",
     .order_bytes = "GAME.ZIP"},
};
// Blank lines and leading blanks before a number are passed over and text after it is dropped, so
// "", " 12 old" reads as 12. Of the 21 characters of a long name the last 6 are thrown away and
// not taken for the next line, which is why the 1 below it is still read as its directory.
INSTANTIATE_TEST_SUITE_P(OrderFile, RoadTest, testing::ValuesIn(kOrderFile),
                         testing_support::CaseName<RoadCase>);

// What an order or an operator could otherwise make the copier do.
const RoadCase kMends[] = {
    {.what = "names with a drive or a path are never looked up",
     .order = {"..\\SECRET.TXT", "12", "../SECRET.TXT", "12", "SUB\\GAME.ZIP", "12", "SUB/GAME.ZIP",
               "12", "N:SECRET.TXT", "12", "..", "12", ".", "12", "GAME.ZIP", "12"},
     .questions = {{"A:"}},
     .list = {kRule, Game(1), kRule},
     .floppy_a = {{"GAME.ZIP", "GAME.ZIP"}},
     .kopalo = "N:\\12\\..\\SECRET.TXT not found!\r\nN:\\12\\../SECRET.TXT not found!\r\n"
               "N:\\12\\SUB\\GAME.ZIP not found!\r\nN:\\12\\SUB/GAME.ZIP not found!\r\n"
               "N:\\12\\N:SECRET.TXT not found!\r\nN:\\12\\.. not found!\r\n"
               "N:\\12\\. not found!\r\n",
     .use_txt = kCopied,
     .more_files = {{"board/N/SECRET.TXT", Desk::Content("SECRET.TXT")},
                    {"board/N/12/SUB/GAME.ZIP", Desk::Content("SUB")}}},
    {.what = "names the command line would act on are not found",
     .order = {"G>ME.ZIP", "12", "G<ME.ZIP", "12", "G|ME.ZIP", "12", "G\"ME.ZIP", "12", "G*ME.ZIP",
               "12", "G?ME.ZIP", "12", "G\x01ME.ZIP", "12", "GAME.ZIP", "12"},
     .questions = {{"A:"}},
     .list = {kRule, Game(1), kRule},
     .floppy_a = {{"GAME.ZIP", "GAME.ZIP"}},
     .kopalo = "N:\\12\\G>ME.ZIP not found!\r\nN:\\12\\G<ME.ZIP not found!\r\n"
               "N:\\12\\G|ME.ZIP not found!\r\nN:\\12\\G\"ME.ZIP not found!\r\n"
               "N:\\12\\G*ME.ZIP not found!\r\nN:\\12\\G?ME.ZIP not found!\r\n"
               "N:\\12\\G\x01ME.ZIP not found!\r\n",
     .use_txt = kCopied,
     .more_files = {{"board/N/12/G>ME.ZIP", "x"},
                    {"board/N/12/G<ME.ZIP", "x"},
                    {"board/N/12/G|ME.ZIP", "x"},
                    {"board/N/12/G\"ME.ZIP", "x"},
                    {"board/N/12/G*ME.ZIP", "x"},
                    {"board/N/12/G?ME.ZIP", "x"},
                    {"board/N/12/G\x01ME.ZIP", "x"}}},
    {.what = "directory numbers without a path are never searched here",
     .order = {"GAME.ZIP", "0", "GAME.ZIP", "50", "GAME.ZIP", "111", "GAME.ZIP", "65535",
               "GAME.ZIP"},
     .questions = {{"A:"}},
     .list = {kRule, kRule},
     .kopalo = "GAME.ZIP not found!\r\nGAME.ZIP not found!\r\nGAME.ZIP not found!\r\n"
               "GAME.ZIP not found!\r\nGAME.ZIP not found!\r\n",
     .more_files = {{"GAME.ZIP", Desk::Content("GAME.ZIP")}}},
    {.what = "a destination the command line would act on does not arrive",
     .order = {"GAME.ZIP", "12"},
     .questions = {{"A: > X"}, {"A:|", true}, {"A:?", true}, {"A:", true}},
     .list = {kRule, kRule, kRule, kRule, Game(4), kRule},
     .floppy_a = {{"GAME.ZIP", "GAME.ZIP"}},
     .use_txt = kCopied},
    {.what = "a destination that is no directory makes or replaces no file",
     .order = {"GAME.ZIP", "12"},
     .questions = {{"MINE.TXT"},
                   {"order.txt", true},
                   {"A:\\OLD.GIF", true},
                   {"NEWNAME", true},
                   {"A:", true}},
     .list = {kRule, kRule, kRule, kRule, kRule, Game(5), kRule},
     .floppy_a = {{"GAME.ZIP", "GAME.ZIP"}, {"OLD.GIF", "SUNSET.GIF"}},
     .use_txt = kCopied,
     .more_files = {{"MINE.TXT", "the operator's own"},
                    {"floppyA/OLD.GIF", Desk::Content("SUNSET.GIF")}}},
    {.what = "an empty destination copies nothing here",
     .order = {"GAME.ZIP", "12"},
     .questions = {{""}, {"A:", true}},
     .list = {kRule, kRule, Game(2), kRule},
     .floppy_a = {{"GAME.ZIP", "GAME.ZIP"}},
     .use_txt = kCopied},
    {.what = "an empty destination or a backslash never replaces the list with an ordered one",
     .order = {"files.lst", "12"},
     .questions = {{""}, {"\\", true}, {"A:", true}},
     .list = {kRule, kRule, kRule, "FILES.LST            [Dir 12]  is on disk #3", kRule},
     .floppy_a = {{"files.lst", "files.lst"}},
     .use_txt = kCopied,
     .more_files = {{"board/N/12/files.lst", Desk::Content("files.lst")}}},
    {.what = "an empty name is never looked up",
     .order = {"", "12", "GAME.ZIP", "12"},
     .questions = {{"A:"}},
     .list = {kRule, Game(1), kRule},
     .floppy_a = {{"GAME.ZIP", "GAME.ZIP"}},
     .kopalo = "N:\\12\\ not found!\r\n",
     .use_txt = kCopied},
    {.what = "a number that does not fit a word is no directory never the one it wraps to",
     .order = {"GAME.ZIP", "65548", "GAME.ZIP", "-65524", "GAME.ZIP", "4294967308", "GAME.ZIP",
               "99999999999999999999999", "GAME.ZIP", "-99999999999999999999999 files"},
     .questions = {{"A:"}},
     .list = {kRule, kRule},
     .kopalo = "GAME.ZIP not found!\r\nGAME.ZIP not found!\r\nGAME.ZIP not found!\r\n"
               "GAME.ZIP not found!\r\nGAME.ZIP not found!\r\n"},
};
// The bait makes "not found" mean refused and not merely absent: board/N/SECRET.TXT is where
// N:\12\..\SECRET.TXT would lead. The large numbers are chosen to wrap to 12, where GAME.ZIP does
// exist: 65548 - 65536, -65524 + 65536 and 4294967308 - 4294967296 are all 12.
INSTANTIATE_TEST_SUITE_P(Mends, RoadTest, testing::ValuesIn(kMends),
                         testing_support::CaseName<RoadCase>);

// The special edition: each name followed by its directory's path as text.
const std::string kLongPath = "D:\\" + std::string(36, 'L') + "\\";  // 40 characters

// Must stay below kLongPath, which is built at run time and used here; within one source file such
// objects are initialised in the order of their definitions. That path is 3 + 36 + 1 = 40
// characters, so the "MORE" after it is exactly what gets cut off.
const RoadCase kSpecialEdition[] = {
    {.what = "a name and its path",
     .order = {"EXTRA.ZIP", "D:\\EXTRA\\", "SPACE.ZIP", "D:\\MY FILES\\"},
     .questions = {{"A:"}},
     .list = {kRule, "EXTRA.ZIP            [Dir D:\\EXTRA\\]  is on disk #1",
              "SPACE.ZIP            [Dir D:\\MY FILES\\]  is on disk #1", kRule},
     .floppy_a = {{"EXTRA.ZIP", "EXTRA.ZIP"}, {"SPACE.ZIP", "SPACE.ZIP"}},
     .use_txt = kCopied,
     .program = "copyspcl"},
    {.what = "a path line keeps its first 40 characters",
     .order = {"LONG.ZIP", kLongPath + "MORE"},
     .questions = {{"A:"}},
     .list = {kRule, "LONG.ZIP             [Dir " + kLongPath + "]  is on disk #1", kRule},
     .floppy_a = {{"LONG.ZIP", "LONG.ZIP"}},
     .use_txt = kCopied,
     .more_files = {{"board/D/" + std::string(36, 'L') + "/LONG.ZIP", Desk::Content("LONG.ZIP")}},
     .program = "copyspcl"},
    {.what = "an empty path line names a file here",
     .order = {"HERE.ZIP", ""},
     .questions = {{"A:"}},
     .list = {kRule, "HERE.ZIP             [Dir ]  is on disk #1", kRule},
     .floppy_a = {{"HERE.ZIP", "HERE.ZIP"}},
     .use_txt = kCopied,
     .more_files = {{"HERE.ZIP", Desk::Content("HERE.ZIP")}},
     .program = "copyspcl"},
    {.what = "QUIT is a destination",
     .order = {"EXTRA.ZIP", "D:\\EXTRA\\"},
     .questions = {{"QUIT"}, {"A:", true}},
     .list = {kRule, kRule, "EXTRA.ZIP            [Dir D:\\EXTRA\\]  is on disk #2", kRule},
     .floppy_a = {{"EXTRA.ZIP", "EXTRA.ZIP"}},
     .use_txt = kCopied,
     .program = "copyspcl"},
    {.what = "markers take no path line",
     .order = {"DISK", "EXTRA.ZIP", "D:\\EXTRA\\", "disk"},
     .questions = {{"A:"}, {"A:"}, {"B:"}},
     .list = {kRule, kRule, "EXTRA.ZIP            [Dir D:\\EXTRA\\]  is on disk #2", kRule, kRule},
     .floppy_a = {{"EXTRA.ZIP", "EXTRA.ZIP"}},
     .program = "copyspcl"},
    {.what = "paths that find nothing",
     .order = {"EXTRA.ZIP", "D:\\EXTRA", "EXTRA.ZIP", "12a", "..\\SECRET.TXT", "D:\\EXTRA\\"},
     .questions = {{"A:"}},
     .list = {kRule, kRule},
     .kopalo = "D:\\EXTRAEXTRA.ZIP not found!\r\n12aEXTRA.ZIP not found!\r\n"
               "D:\\EXTRA\\..\\SECRET.TXT not found!\r\n",
     .more_files = {{"board/D/SECRET.TXT", "x"}},
     .program = "copyspcl"},
    {.what = "a blank line at the end is an empty name and path that is not found",
     .order = {"EXTRA.ZIP", "D:\\EXTRA\\", ""},
     .questions = {{"A:"}},
     .list = {kRule, "EXTRA.ZIP            [Dir D:\\EXTRA\\]  is on disk #1", kRule},
     .floppy_a = {{"EXTRA.ZIP", "EXTRA.ZIP"}},
     .kopalo = " not found!\r\n",
     .use_txt = kCopied,
     .program = "copyspcl"},
    {.what = "an empty name is never looked up whatever its path names",
     .order = {"", "D:\\EXTRA\\EXTRA.ZIP"},
     .questions = {{"A:"}},
     .list = {kRule, kRule},
     .kopalo = "D:\\EXTRA\\EXTRA.ZIP not found!\r\n",
     .program = "copyspcl"},
    {.what = "a name with a directory is still not looked up",
     .order = {"EXTRA\\EXTRA.ZIP", "D:\\"},
     .questions = {{"A:"}},
     .list = {kRule, kRule},
     .kopalo = "D:\\EXTRA\\EXTRA.ZIP not found!\r\n",
     .program = "copyspcl"},
};
// Path and name are joined as they stand, with no backslash added: "D:\EXTRA" and "EXTRA.ZIP" give
// D:\EXTRAEXTRA.ZIP, which is not found. The name is judged by itself before joining, so
// "EXTRA\EXTRA.ZIP" with "D:\" is refused although the joined path is that of a real board file.
INSTANTIATE_TEST_SUITE_P(SpecialEdition, RoadTest, testing::ValuesIn(kSpecialEdition),
                         testing_support::CaseName<RoadCase>);

}  // namespace
}  // namespace copier_test
