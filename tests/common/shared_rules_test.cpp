// The rules the copier, the checkers and listdesc share: the table counted from 1, plain order
// names, the customer list's layout, the running logs opened for appending, and standard input
// handed on from a text file to the keyboard.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counted_table.hpp"
#include "customer_list.hpp"
#include "customer_list_text.hpp"
#include "helpers.hpp"
#include "keyboard.hpp"
#include "order_names.hpp"
#include "program_runner.hpp"
#include "short_string.hpp"
#include "text_file.hpp"

namespace {

using testing_support::TempDir;

TEST(CountedTable, AddsUpToItsCapacityAndReadsNothingOutside) {
  dos::CountedTable<dos::ShortString<4>, 3> table;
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
  for (std::size_t outside : {0u, 4u, 65535u}) {
    EXPECT_TRUE(table.At(outside).empty()) << outside;
    EXPECT_EQ(table.Slot(outside), nullptr) << outside;
  }
  *table.Slot(2) = "ten";
  EXPECT_EQ(table.At(2).view(), "ten");
  table.Clear();
  EXPECT_EQ(table.count(), 0u);
  EXPECT_TRUE(table.At(1).empty());
}

TEST(PlainName, OnlyANameInItsOwnDirectory) {
  const struct { const char* name; bool plain; } cases[] = {
      {"GAME.ZIP", true},  {"game zip.txt", true}, {"...", true},  {".HIDDEN", true},
      {"", true},          {".", false},           {"..", false},  {"..\\..\\USERS", false},
      {"C:GAME", false},   {"SUB\\GAME", false},   {"/etc", false}, {"A:", false},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::IsPlainName(c.name), c.plain) << c.name;
}

TEST(CustomerList, FileLineColumns) {
  const struct { const char* what; std::string name, directory; unsigned disk; std::string line; }
      cases[] = {
          {"usual", "game.zip", "12", 1, "GAME.ZIP             [Dir 12]  is on disk #1"},
          {"15 characters", "ABCDEFGHIJKLMNO", "7", 12,
           "ABCDEFGHIJKLMNO      [Dir 7]  is on disk #12"},
          {"empty name", "", "110", 3, std::string(20, ' ') + " [Dir 110]  is on disk #3"},
          {"path as directory", "Game.Zip", "C:\\EXTRA\\", 2,
           "GAME.ZIP             [Dir C:\\EXTRA\\]  is on disk #2"},
          {"unsigned number", "A", "65535", 65535,
           "A                    [Dir 65535]  is on disk #65535"},
      };
  for (const auto& c : cases) {
    const dos::String255 line = customer_list::FileLine(c.name, c.directory, c.disk);
    EXPECT_EQ(line.view(), c.line) << c.what;
    EXPECT_EQ(line.view().substr(20, 6), " [Dir ") << c.what;
    // What listdesc reads back: columns 1 to 12 and the directory from column 27.
    std::string name = dos::UpStr(c.name).str().substr(0, 12);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    EXPECT_EQ(customer_list::FileName(line).view(), name) << c.what;
    EXPECT_EQ(customer_list::Directory(line).view(), c.directory) << c.what;
  }
}

TEST(CustomerList, FieldsOfLinesTheCopierDidNotWrite) {
  EXPECT_EQ(customer_list::Directory("X.ZIP               ]").view(), "") << "bracket first";
  EXPECT_EQ(customer_list::Directory("X.ZIP                     ]").view(), "") << "at column 27";
  // A "]" in the name leaves the directory as it is.
  EXPECT_EQ(customer_list::Directory(customer_list::FileLine("A]B.ZIP", "12", 1)).view(), "12");
  EXPECT_EQ(customer_list::Directory("X.ZIP                [Dir 12").view(), "") << "no bracket";
  EXPECT_EQ(customer_list::FileName("AB").view(), "AB");
  EXPECT_TRUE(customer_list::IsSeparator(customer_list::kSeparator));
  EXPECT_TRUE(customer_list::IsSeparator("-x"));
  EXPECT_FALSE(customer_list::IsSeparator(""));
  EXPECT_FALSE(customer_list::IsSeparator(" ----"));
}

TEST(CustomerList, WrittenByteForByte) {
  TempDir dir;
  const std::string path = (dir / "files.lst").string();
  dos::TextFile list;
  list.Assign(path);
  list.Rewrite();
  customer_list::WriteHeading(list);
  customer_list::WriteSeparator(list);
  customer_list::WriteFileLine(list, "game.zip", "12", 1);
  // Each line is on disk as soon as it is written.
  const std::string before_closing = testing_support::ReadFile(path);
  customer_list::WriteClosing(list);
  const std::string dashes(64, '-');
  std::vector<std::string> lines = testing_support::kCustomerListHeading;
  lines.push_back(dashes);
  lines.push_back("GAME.ZIP             [Dir 12]  is on disk #1");
  const std::string heading = testing_support::CrLfLines(lines);
  EXPECT_EQ(before_closing, heading);
  EXPECT_EQ(testing_support::ReadFile(path), heading + dashes + "\r\n");
  EXPECT_FALSE(list.is_open());
}

TEST(AppendOrCreate, AddsAtTheEndOrMakesTheFile) {
  TempDir dir;
  const struct { const char* what; bool exists; std::string before, after; } cases[] = {
      {"missing", false, "", "new\r\n"},
      {"existing", true, "old\r\n", "old\r\nnew\r\n"},
      {"cut at its Ctrl-Z", true, "old\r\n\x1a", "old\r\nnew\r\n"},
  };
  for (const auto& c : cases) {
    const std::string path = (dir / "KOPALO.TXT").string();
    ::unlink(path.c_str());
    if (c.exists) dir.Write("KOPALO.TXT", c.before);
    dos::TextFile log;
    dos::AppendOrCreate(log, path);
    log.WriteLine("new");
    log.Close();
    EXPECT_EQ(testing_support::ReadFile(path), c.after) << c.what;
  }
}

// Standard input as a pipe holding `bytes`, for the duration of a test.
class PipedStandardInput {
 public:
  explicit PipedStandardInput(const std::string& bytes) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fds[1]);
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
  const struct { const char* what; std::string input; std::string next_line; bool any; } cases[] = {
      {"after a Ctrl-Z line", "GAME.ZIP\r\n12\r\n\x1a\r\nA:\r\nB:\r\n", "A:", true},
      {"Ctrl-Z and LF", "GAME.ZIP\n12\n\x1a\nA:\n", "A:", true},
      {"Ctrl-Z with more on its line", "X\r\n\x1aignored\r\nA:\r\n", "A:", true},
      {"Ctrl-Z last", "X\r\n\x1a", "", false},
      {"the real end", "X\r\n12\r\n", "", false},
  };
  for (const auto& c : cases) {
    PipedStandardInput input(c.input);
    dos::TextFile order;
    order.Assign("");
    order.Reset();
    while (!order.Eof()) order.SkipLine();
    order.Close();
    dos::String255 line;
    EXPECT_EQ(console::ReadPlainLine(STDIN_FILENO, line), c.any) << c.what;
    EXPECT_EQ(line.view(), c.next_line) << c.what;
    if (c.any) {
      if (std::string(c.what) == "after a Ctrl-Z line") {
        ASSERT_TRUE(console::ReadPlainLine(STDIN_FILENO, line));
        EXPECT_EQ(line.view(), "B:");
      }
      EXPECT_FALSE(console::ReadPlainLine(STDIN_FILENO, line)) << c.what;
    }
  }
}

}  // namespace
