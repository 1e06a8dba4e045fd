// listdesc reads a directory's listing once for the whole group of its file lines: the letter
// and the screen are those that looking each file up from the listing's start gives (a
// reference of that, over the byte-at-a-time reader model, on random listings), and memory
// does not grow with the listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "listdesc_board.hpp"
#include "reader_model.hpp"

namespace listdesc_test {
namespace {

using testing_support::CrLfLines;

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

// One file's entry, the listing read from its start for it.
std::vector<std::string> EntryOf(const std::string& listing, const std::string& name) {
  fuzzing::ReaderModel model(listing);
  std::vector<std::string> entry;
  if (!model.SkipToFoldedPrefix(Upper(name))) return entry;
  entry.push_back(model.ReadLine());
  while (!model.Eof()) {
    const std::string line = model.ReadLine();
    if (line.empty() || line[0] != ' ') break;
    entry.push_back(line);
  }
  return entry;
}

// Lines that begin with the names below or nearly, in other letter cases, continuation lines
// (one that begins with a name that begins with a blank, too), empty lines, every kind of
// line end, and now and then a Ctrl-Z.
std::string RandomListing(std::mt19937& random) {
  static const std::vector<std::string> texts = {"GAME.ZIP  a game",
                                                 "game.zip  another",
                                                 "GAME.ZI",
                                                 "G  one letter",
                                                 "TOOL.ZIP",
                                                 "tool.zipper",
                                                 "  goes on",
                                                 " X  goes on, and is X",
                                                 "",
                                                 "other",
                                                 "x.zip",
                                                 std::string(300, 'g')};
  static const char* const ends[] = {"\r\n", "\n", "\r", "\r\n"};
  std::string bytes;
  const int lines = static_cast<int>(random() % 30);
  for (int i = 0; i < lines; ++i) {
    bytes += texts[random() % texts.size()];
    if (random() % 80 == 0) bytes += '\x1A';
    if (i + 1 < lines || random() % 2) bytes += ends[random() % 4];
  }
  return bytes;
}

TEST(ListdescOnePass, SameLetterAsLookingUpEachFileInTurn) {
  static const std::vector<std::string> names = {
      "GAME.ZIP", "game.zip", "GAME", "G", "", " X", "TOOL.ZIP", "NOWHERE.ZIP", "gAmE.zIp"};
  static const std::vector<std::string> directories = {"5", "12", "7"};
  std::mt19937 random(18);
  for (int round = 0; round < 120; ++round) {
    std::map<std::string, std::string> files;
    std::string index;
    std::map<std::string, std::string> listings;
    for (const std::string& directory : directories) {
      listings[directory] = RandomListing(random);
      files["P/L" + directory] = listings[directory];
      index += directory + "\r\nP:\\L" + directory + "\r\n";
    }
    files["finddsc.drs"] = index;
    // Groups of file lines, a directory coming back now and then, a separator between some.
    std::vector<std::string> list_lines, body, screen;
    std::string previous;
    const int file_lines = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < file_lines; ++i) {
      const std::string& directory = random() % 3 == 0
                                         ? directories[random() % directories.size()]
                                         : (previous.empty() ? directories[0] : previous);
      const std::string& name = names[random() % names.size()];
      if (random() % 5 == 0) list_lines.push_back(Dashes(64));
      list_lines.push_back(ListLine(name, directory));
      if (directory != previous) {
        const std::vector<std::string> heading = Heading(
            20 - (directory.size() + 1) / 2, directory.size() < 2 ? "0" + directory : directory);
        body.insert(body.end(), heading.begin(), heading.end());
        previous = directory;
      }
      const std::vector<std::string> entry = EntryOf(listings[directory], name);
      body.insert(body.end(), entry.begin(), entry.end());
      screen.push_back("P:\\L" + directory);
    }
    files["files.lst"] = CustomerList(list_lines);
    const Outcome outcome = RunListdesc(files);
    ASSERT_EQ(outcome.run.exit_code, 0) << outcome.run.out << outcome.run.err;
    ASSERT_EQ(outcome.letter, LetterWith(body)) << "round " << round;
    ASSERT_EQ(outcome.screen, screen) << "round " << round;
  }
}

// `head`, then filler entries up to `bytes`, written a piece at a time: the test itself must
// not hold the file, since the program's peak memory counts what it had at its fork.
void WriteLargeListing(const std::filesystem::path& path, const std::string& head,
                       std::size_t bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << head;
  std::string piece;
  while (piece.size() < (1 << 16))
    piece += "OTHER.ZIP  " + std::string(60, 'o') + "\r\n" + std::string(30, ' ') + "more\r\n";
  for (std::size_t written = head.size(); written < bytes; written += piece.size()) out << piece;
}

// A file found at once and one that is not there, so the listing is read to its end: the peak
// memory is the same for a listing of 64 MB as for one of 1 MB.
TEST(ListdescOnePass, MemoryDoesNotGrowWithTheListing) {
  auto peak_for = [](std::size_t bytes) {
    testing_support::TempDir dir;
    dir.Write("finddsc.drs", CrLfLines({"5", "P:\\L"}));
    dir.Write("files.lst", CustomerList({ListLine("GAME.ZIP", "5"), ListLine("NOWHERE.ZIP", "5")}));
    WriteLargeListing(dir / "P" / "L", CrLfLines({"GAME.ZIP  the game"}), bytes);
    testing_support::RunSpec spec;
    spec.program = "listdesc";
    spec.cwd = dir.path();
    spec.env = {{"DOS_DRIVE_P", (dir / "P").string()}};
    const testing_support::RunResult run = testing_support::Run(spec);
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(dir.Read("files.dsc"),
              LetterWith(Lines({Heading(19, "05"), {"GAME.ZIP  the game"}})));
    return run.peak_rss_kib;
  };
  const long small = peak_for(1 << 20);
  const long large = peak_for(64 << 20);
  EXPECT_LT(large, small + 8 * 1024) << "peak RSS " << small << " KiB, then " << large << " KiB";
}

}  // namespace
}  // namespace listdesc_test
