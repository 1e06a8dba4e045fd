// The rules the copier, the checkers and listdesc share: the table counted from 1, plain order
// names, the customer list's layout, the running logs opened for appending, and standard input
// handed on from a text file to the keyboard, with its line ends, however its bytes arrive.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/counted_table.hpp"
#include "base/short_string.hpp"
#include "base/upper_case.hpp"
#include "board/customer_list.hpp"
#include "board/order_names.hpp"
#include "console/keyboard.hpp"
#include "customer_list_text.hpp"
#include "files/append_or_create.hpp"
#include "files/run_context.hpp"
#include "files/standard_input.hpp"
#include "files/text_file.hpp"
#include "program_runner.hpp"

namespace {

using testing_support::TempDir;

// Entries are numbered from 1 to count(). Outside that range At gives an empty entry and Slot a
// null pointer, so a caller may read through At unchecked but must test what Slot returns. An Add
// to a full table returns false and leaves the count and the entries as they were.
TEST(CountedTable, AddsUpToItsCapacityAndReadsNothingOutside) {
  base::CountedTable<base::ShortString<4>, 3> table;
  EXPECT_TRUE(table.At(1).empty());
  EXPECT_EQ(table.Slot(1), nullptr);
  EXPECT_TRUE(table.Add("one"));
  EXPECT_TRUE(table.Add("two"));
  EXPECT_TRUE(table.Add("six"));
  EXPECT_TRUE(table.full());
  EXPECT_FALSE(table.Add("more")) << "the fourth entry has no room";
  EXPECT_EQ(table.count(), 3u);
  EXPECT_EQ(table.At(1).view(), "one");
  EXPECT_EQ(table.At(3).view(), "six");
  // The numbers just outside the three entries, 0 and 4, and the largest 16-bit one.
  for (std::size_t outside : {0u, 4u, 65535u}) {
    EXPECT_TRUE(table.At(outside).empty()) << outside;
    EXPECT_EQ(table.Slot(outside), nullptr) << outside;
  }
  *table.Slot(2) = "ten";
  // Slot points at the table's own entry, so what is written through it is what At reads
  // afterwards.
  EXPECT_EQ(table.At(2).view(), "ten");
  // Clearing takes the old entries out of reach as well: At(1) must not still show "one".
  table.Clear();
  EXPECT_EQ(table.count(), 0u);
  EXPECT_TRUE(table.At(1).empty());
}

// A plain name has no slash, backslash or colon and is neither "." nor "..", so it cannot lead to
// another directory or drive. Other names with leading dots are plain, and so is the empty name: a
// caller that needs a name has to test for that itself.
TEST(PlainName, OnlyANameInItsOwnDirectory) {
  const struct {
    const char* name;
    bool plain;
  } cases[] = {
      {"GAME.ZIP", true}, {"game zip.txt", true}, {"...", true},   {".HIDDEN", true},
      {"", true},         {".", false},           {"..", false},   {"..\\..\\USERS", false},
      {"C:GAME", false},  {"SUB\\GAME", false},   {"/etc", false}, {"A:", false},
  };
  for (const auto& c : cases) EXPECT_EQ(board::IsPlainName(c.name), c.plain) << c.name;
}

// The name is put in upper case and padded to 20 columns, " [Dir " fills columns 21 to 26, and the
// directory follows from column 27 in its own spelling. The readers find the fields by these
// columns, so a change to the layout must be made on both sides.
TEST(CustomerList, FileLineColumns) {
  const struct {
    const char* what;
    std::string name, directory;
    unsigned disk;
    std::string line;
  } cases[] = {
      {"usual", "game.zip", "12", 1, "GAME.ZIP             [Dir 12]  is on disk #1"},
      {"15 characters", "ABCDEFGHIJKLMNO", "7", 12, "ABCDEFGHIJKLMNO      [Dir 7]  is on disk #12"},
      {"empty name", "", "110", 3, std::string(20, ' ') + " [Dir 110]  is on disk #3"},
      {"path as directory", "Game.Zip", "C:\\EXTRA\\", 2,
       "GAME.ZIP             [Dir C:\\EXTRA\\]  is on disk #2"},
      {"unsigned number", "A", "65535", 65535,
       "A                    [Dir 65535]  is on disk #65535"},
  };
  for (const auto& c : cases) {
    const base::String255 line = board::customer_list::FileLine(c.name, c.directory, c.disk);
    EXPECT_EQ(line.view(), c.line) << c.what;
    // substr counts from 0, so this is columns 21 to 26 counted from 1.
    EXPECT_EQ(line.view().substr(20, 6), " [Dir ") << c.what;
    // What listdesc reads back: columns 1 to 12 and the directory from column 27.
    std::string name = base::UpStr(c.name).str().substr(0, 12);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // Reading back loses what lies past column 12: ABCDEFGHIJKLMNO is written in full but read as
    // ABCDEFGHIJKL. The padding goes too, so an empty name comes back empty.
    EXPECT_EQ(board::customer_list::FileName(line).view(), name) << c.what;
    EXPECT_EQ(board::customer_list::Directory(line).view(), c.directory) << c.what;
  }
}

// The directory runs from column 27 up to a closing bracket after it. With no bracket there, or
// with one only before that column, the answer is empty and not an error.
TEST(CustomerList, FieldsOfLinesTheCopierDidNotWrite) {
  EXPECT_EQ(board::customer_list::Directory("X.ZIP               ]").view(), "") << "bracket first";
  EXPECT_EQ(board::customer_list::Directory("X.ZIP                     ]").view(), "")
      << "at column 27";
  // A "]" in the name leaves the directory as it is.
  EXPECT_EQ(
      board::customer_list::Directory(board::customer_list::FileLine("A]B.ZIP", "12", 1)).view(),
      "12");
  EXPECT_EQ(board::customer_list::Directory("X.ZIP                [Dir 12").view(), "")
      << "no bracket";
  // A line shorter than the 12 name columns is taken as far as it goes.
  EXPECT_EQ(board::customer_list::FileName("AB").view(), "AB");
  EXPECT_TRUE(board::customer_list::IsSeparator(board::customer_list::kSeparator));
  // A separator need not be the full row of dashes, but the dash has to stand in the first column.
  EXPECT_TRUE(board::customer_list::IsSeparator("-x"));
  EXPECT_FALSE(board::customer_list::IsSeparator(""));
  EXPECT_FALSE(board::customer_list::IsSeparator(" ----"));
}

TEST(CustomerList, WrittenByteForByte) {
  files::RunContext run;
  TempDir dir;
  const std::string path = (dir / "files.lst").string();
  files::TextFile list;
  list.Assign(run, path);
  list.Rewrite();
  board::customer_list::WriteHeading(list);
  board::customer_list::WriteSeparator(list);
  board::customer_list::WriteFileLine(list, "game.zip", "12", 1);
  // Each line is on disk as soon as it is written.
  const std::string before_closing = testing_support::ReadFile(path);
  // The closing writes a second row of dashes and also closes the file, so the caller has no Close
  // of its own to make.
  board::customer_list::WriteClosing(list);
  const std::string dashes(64, '-');
  std::vector<std::string> lines = testing_support::kCustomerListHeading;
  lines.push_back(dashes);
  lines.push_back("GAME.ZIP             [Dir 12]  is on disk #1");
  // Despite its name this holds everything up to the closing: the heading, the dashes and the one
  // file line.
  const std::string heading = testing_support::CrLfLines(lines);
  EXPECT_EQ(before_closing, heading);
  EXPECT_EQ(testing_support::ReadFile(path), heading + dashes + "\r\n");
  EXPECT_FALSE(list.is_open());
}

// A Ctrl-Z marks the end of a text file, so a line added behind it would never be read. Appending
// therefore starts on top of the mark: "old", CR LF, Ctrl-Z becomes "old", CR LF, "new", CR LF.
TEST(AppendOrCreate, AddsAtTheEndOrMakesTheFile) {
  TempDir dir;
  files::RunContext run;
  const struct {
    const char* what;
    bool exists;
    std::string before, after;
  } cases[] = {
      {"missing", false, "", "new\r\n"},
      {"existing", true, "old\r\n", "old\r\nnew\r\n"},
      {"cut at its Ctrl-Z", true, "old\r\n\x1a", "old\r\nnew\r\n"},
  };
  for (const auto& c : cases) {
    // All rows use the same path, so the file of the row before is removed first; otherwise
    // "missing" would hold only for the first row.
    const std::string path = (dir / "KOPALO.TXT").string();
    ::unlink(path.c_str());
    if (c.exists) dir.Write("KOPALO.TXT", c.before);
    files::TextFile log;
    files::AppendOrCreate(run, log, path);
    log.WriteLine("new");
    log.Close();
    EXPECT_EQ(testing_support::ReadFile(path), c.after) << c.what;
  }
}

// Standard input as a pipe holding `bytes`, for the duration of a test.
class PipedStandardInput {
 public:
  // All the bytes are written before anyone reads, so they must fit in the pipe's buffer or the
  // write would block. The write end is then closed, which lets a reader meet the end of input
  // after the last byte instead of waiting.
  explicit PipedStandardInput(const std::string& bytes) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fds[1]);
    // The real standard input must be saved before dup2 replaces it, or the destructor would have
    // nothing to put back.
    saved_ = ::dup(STDIN_FILENO);
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
  }
  ~PipedStandardInput() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }

 private:
  int saved_ = -1;
};

TEST(StandardInput, WhatTheFileDidNotUseGoesToTheKeyboard) {
  // One run serves all the rows, so each row has to read its input to the end: bytes left in the
  // run would turn up in the next row.
  files::RunContext run;
  const struct {
    const char* what;
    std::string input;
    std::string next_line;
    bool any;
  } cases[] = {
      {"after a Ctrl-Z line", "GAME.ZIP\r\n12\r\n\x1a\r\nA:\r\nB:\r\n", "A:", true},
      {"Ctrl-Z and LF", "GAME.ZIP\n12\n\x1a\nA:\n", "A:", true},
      {"Ctrl-Z with more on its line", "X\r\n\x1aignored\r\nA:\r\n", "A:", true},
      {"Ctrl-Z last", "X\r\n\x1a", "", false},
      {"the real end", "X\r\n12\r\n", "", false},
  };
  for (const auto& c : cases) {
    PipedStandardInput input(c.input);
    files::TextFile order;
    // The empty name stands for standard input. The file gets there through the same run the
    // keyboard reads from below, which is how the unused bytes pass from one to the other.
    order.Assign(run, "");
    order.Reset();
    while (!order.Eof()) order.SkipLine();
    order.Close();
    base::String255 line;
    EXPECT_EQ(console::ReadPlainLine(run.standard_input, STDIN_FILENO, line), c.any) << c.what;
    EXPECT_EQ(line.view(), c.next_line) << c.what;
    if (c.any) {
      // Only this row has a second line left. The std::string makes this a comparison of text and
      // not of pointers.
      if (std::string(c.what) == "after a Ctrl-Z line") {
        ASSERT_TRUE(console::ReadPlainLine(run.standard_input, STDIN_FILENO, line));
        EXPECT_EQ(line.view(), "B:");
      }
      EXPECT_FALSE(console::ReadPlainLine(run.standard_input, STDIN_FILENO, line)) << c.what;
    }
  }
}

// Standard input as a pipe that this test writes to piece by piece, so that each reader finds
// only the bytes that have arrived so far, as from an operator's script or a slow peer.
class ArrivingStandardInput {
 public:
  // The write end stays open until End, so a reader that wants more bytes than have arrived blocks
  // instead of seeing the end of input.
  ArrivingStandardInput() {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    writer_ = fds[1];
    saved_ = ::dup(STDIN_FILENO);
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
  }
  ~ArrivingStandardInput() {
    End();
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }
  void Arrive(const std::string& bytes) {
    EXPECT_EQ(::write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Called by the kEnd step and again by the destructor; the -1 keeps the second call from closing
  // a descriptor number that may by then belong to something else.
  void End() {
    if (writer_ >= 0) ::close(writer_);
    writer_ = -1;
  }

 private:
  int writer_ = -1;
  int saved_ = -1;
};

// One step of a run that reads standard input: bytes arrive, the keyboard reads a line, a text
// file on the empty name reads an order to its end (or one line, then is closed), or the input
// ends and the keyboard finds nothing more.
struct InputStep {
  enum Kind { kArrive, kKeyboard, kOrder, kOneLine, kEnd } kind;
  std::string bytes;               // kArrive
  // Exactly one line for kKeyboard and kOneLine; any number, even none, for kOrder; unused for
  // kArrive and kEnd.
  std::vector<std::string> lines;  // what the reader reads
};
InputStep Arrive(std::string bytes) { return {InputStep::kArrive, std::move(bytes), {}}; }
InputStep Keyboard(std::string line) { return {InputStep::kKeyboard, {}, {std::move(line)}}; }
InputStep Order(std::vector<std::string> lines) {
  return {InputStep::kOrder, {}, std::move(lines)};
}
InputStep OneLine(std::string line) { return {InputStep::kOneLine, {}, {std::move(line)}}; }
InputStep End() { return {InputStep::kEnd, {}, {}}; }

// A line ends at its CR without waiting for an LF, and the run remembers that an LF coming next
// belongs to it, whichever reader comes next. With "1\r" the keyboard gets "1" at once; when
// "\n\r" arrives, the LF is dropped and the CR ends an empty line. Any other byte ends the wait:
// after Ctrl-Z CR, the "X" of "X\n\n" uses it up, so both LFs count and give "X" and an empty
// line.
TEST(StandardInput, CrAndLfAndCrLfEachEndOneLineHoweverTheBytesArrive) {
  const struct {
    const char* what;
    std::vector<InputStep> steps;
  } cases[] = {
      {"the LF of the empty answer's CR LF is not the order's first line",
       {Arrive("1\r\n\r\nGAME.ZIP\r\n12\r\n\x1a\r\nA:\r\n"), Keyboard("1"), Keyboard(""),
        Order({"GAME.ZIP", "12"}), Keyboard("A:"), End()}},
      {"each CR LF split between two arrivals",
       {Arrive("1\r"), Keyboard("1"), Arrive("\n\r"), Keyboard(""),
        Arrive("\nGAME.ZIP\r\n12\r\n\x1a\r"), Order({"GAME.ZIP", "12"}), Arrive("\nA:\r"),
        Keyboard("A:"), Arrive("\nB:\r\n"), Keyboard("B:"), End()}},
      {"the Ctrl-Z line's LF arriving after the order was read",
       {Arrive("1\n\nGAME.ZIP\n12\n\x1a"), Keyboard("1"), Keyboard(""), Order({"GAME.ZIP", "12"}),
        Arrive("\nA:\nA:\n"), Keyboard("A:"), Keyboard("A:"), End()}},
      {"the rest of the Ctrl-Z line arriving later",
       {Arrive("X\r\n\x1a"), Order({"X"}), Arrive("more\r"), Arrive("\nA:\n"), Keyboard("A:"),
        End()}},
      {"a file closed after a line that ended at its CR",
       {Arrive("X\r"), OneLine("X"), Arrive("\nA:\r\n"), Keyboard("A:"), End()}},
      {"LF CR and CR CR are two line ends each",
       {Arrive("A\n\rB\r\rC\n"), Keyboard("A"), Keyboard(""), Keyboard("B"), Keyboard(""),
        Keyboard("C"), End()}},
      {"only the very next byte can be the LF of a CR LF",
       {Arrive("\x1a\r"), Order({}), Arrive("X\n\nA:\n"), Keyboard("X"), Keyboard(""),
        Keyboard("A:"), End()}},
  };
  for (const auto& c : cases) {
    files::RunContext run;  // each case is a run of its own
    ArrivingStandardInput input;
    // The steps run in order on one thread, so a reader that asks for a byte too many hangs the
    // test rather than failing it.
    for (const InputStep& step : c.steps) {
      base::String255 line;
      switch (step.kind) {
        case InputStep::kArrive: input.Arrive(step.bytes); break;
        case InputStep::kKeyboard:
          EXPECT_TRUE(console::ReadPlainLine(run.standard_input, STDIN_FILENO, line)) << c.what;
          EXPECT_EQ(line.view(), step.lines.front()) << c.what;
          break;
        case InputStep::kOrder:
        case InputStep::kOneLine: {
          files::TextFile order;
          order.Assign(run, "");
          order.Reset();
          std::vector<std::string> lines;
          // No Eof is asked after the line: it would need the byte after the CR, which has not
          // arrived yet.
          if (step.kind == InputStep::kOneLine)
            lines.emplace_back(order.ReadLineView());
          else
            while (!order.Eof()) lines.emplace_back(order.ReadLineView());
          order.Close();
          EXPECT_EQ(lines, step.lines) << c.what;
          break;
        }
        // The last line may have ended at its CR with the LF still unread. That LF must not come
        // out as one more empty line, so the read has to report the end.
        case InputStep::kEnd:
          input.End();
          EXPECT_FALSE(console::ReadPlainLine(run.standard_input, STDIN_FILENO, line))
              << c.what << ": " << line.view();
          break;
      }
    }
  }
}

}  // namespace
