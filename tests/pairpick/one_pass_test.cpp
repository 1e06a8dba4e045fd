// pairpick reads its lookup file once for all the names: the output is the one that looking
// each name up from the lookup's start gives (a reference of that, over the byte-at-a-time
// reader model, on random files), the lookup may be a pipe, and memory does not grow with it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "program_runner.hpp"
#include "reader_model.hpp"

namespace {

using testing_support::CrLfLines;
using testing_support::RunResult;
using testing_support::RunSpec;
using testing_support::TempDir;

RunResult Pairpick(const TempDir& dir, const std::vector<std::string>& args,
                   const std::string& input = "") {
  RunSpec spec;
  spec.program = "pairpick";
  spec.args = args;
  spec.cwd = dir.path();
  spec.input = input;
  return testing_support::Run(spec);
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

// Each name in turn, the lookup file read from its start for it.
std::string NameByName(const std::string& names, const std::string& lookup) {
  std::string output;
  fuzzing::ReaderModel names_model(names);
  while (!names_model.Eof()) {
    const std::string name = names_model.ReadLine();
    output += name + "\r\n";
    fuzzing::ReaderModel lookup_model(lookup);
    while (lookup_model.SkipPastFoldedLine(Upper(name))) output += lookup_model.ReadLine() + "\r\n";
  }
  return output;
}

// Lines from a few texts that match one another in other letter cases, or nearly (a blank
// more, a line cut at 255), with every kind of line end and now and then a Ctrl-Z.
std::string RandomFile(std::mt19937& random, int lines) {
  static const std::vector<std::string> texts = {"a",
                                                 "A",
                                                 "b",
                                                 "B",
                                                 "ab",
                                                 "aB",
                                                 "",
                                                 " a",
                                                 "a ",
                                                 std::string(255, 'a'),
                                                 std::string(300, 'A'),
                                                 std::string(254, 'a') + "\r",
                                                 "\xE1",
                                                 "\xC1"};
  static const char* const ends[] = {"\r\n", "\n", "\r", "\r\n", "\n\r"};
  std::string bytes;
  for (int i = 0; i < lines; ++i) {
    bytes += texts[random() % texts.size()];
    if (random() % 60 == 0) bytes += '\x1A';
    if (i + 1 < lines || random() % 2) bytes += ends[random() % 5];
  }
  return bytes;
}

TEST(PairpickOnePass, SameOutputAsLookingUpEachNameInTurn) {
  std::mt19937 random(18);
  TempDir dir;
  for (int round = 0; round < 300; ++round) {
    const std::string names = RandomFile(random, static_cast<int>(random() % 8));
    const std::string lookup = RandomFile(random, static_cast<int>(random() % 40));
    dir.Write("names.txt", names);
    dir.Write("lookup.txt", lookup);
    const RunResult run = Pairpick(dir, {"names.txt", "lookup.txt", "out.txt"});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    ASSERT_EQ(dir.Read("out.txt"), NameByName(names, lookup))
        << "round " << round << "\nnames: " << testing::PrintToString(names)
        << "\nlookup: " << testing::PrintToString(lookup);
  }
}

// A lookup file that can be read only once gives every name its partners.
TEST(PairpickOnePass, LookupOnAPipeOrFifo) {
  const std::string names = CrLfLines({"b", "A", "c", "a"});
  const std::string lookup = CrLfLines({"a", "1", "B", "2", "x", "y", "A", "3"});
  const std::string expected = CrLfLines({"b", "2", "A", "1", "3", "c", "a", "1", "3"});
  TempDir dir;
  dir.Write("names.txt", names);
  const RunResult piped = Pairpick(dir, {"names.txt", "", "out.txt"}, lookup);
  EXPECT_EQ(piped.exit_code, 0) << piped.out << piped.err;
  EXPECT_EQ(dir.Read("out.txt"), expected);

  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  RunSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c",
               "printf '" +
                   std::string("a\\r\\n1\\r\\nB\\r\\n2\\r\\nx\\r\\ny\\r\\nA\\r\\n3\\r\\n") +
                   "' >fifo & exec \"$0\" names.txt fifo out.txt",
               testing_support::BinPath("pairpick")};
  spec.cwd = dir.path();
  const RunResult fifo = testing_support::Run(spec);
  EXPECT_EQ(fifo.exit_code, 0) << fifo.out << fifo.err;
  EXPECT_EQ(dir.Read("out.txt"), expected);
}

// `head`, then filler lines up to `bytes`, written a piece at a time: the test itself must
// not hold the file, since the program's peak memory counts what it had at its fork.
void WriteLargeFile(const std::filesystem::path& path, const std::string& head, std::size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out << head;
  std::string piece;
  while (piece.size() < (1 << 16))
    piece += std::string(70, 'f') + "\r\n" + std::string(50, 'd') + "\r\n";
  for (std::size_t written = head.size(); written < bytes; written += piece.size()) out << piece;
}

// A name found at once in a large lookup file and one that is not there: the peak memory is
// the same for a lookup file of 64 MB as for one of 1 MB.
TEST(PairpickOnePass, MemoryDoesNotGrowWithTheLookupFile) {
  auto peak_for = [](std::size_t bytes) {
    TempDir dir;
    dir.Write("names.txt", CrLfLines({"FIRST", "NOWHERE"}));
    WriteLargeFile(dir / "lookup.txt", CrLfLines({"first", "partner"}), bytes);
    const RunResult run = Pairpick(dir, {"names.txt", "lookup.txt", "out.txt"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(dir.Read("out.txt"), CrLfLines({"FIRST", "partner", "NOWHERE"}));
    return run.peak_rss_kib;
  };
  const long small = peak_for(1 << 20);
  const long large = peak_for(64 << 20);
  EXPECT_LT(large, small + 8 * 1024) << "peak RSS " << small << " KiB, then " << large << " KiB";
}

}  // namespace
