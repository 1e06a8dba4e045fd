// A keyboard whose read fails (here: standard input a socket whose peer reset it) stops the
// run with the read error stop, naming the error. What was typed before the error is no
// answer, and the error is not the end of the input.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "program_runner.hpp"
#include "spawned_program.hpp"

namespace failure_test {
namespace {

struct KeyboardCase {
  const char* what;
  std::string typed;  // what arrives before the error
};

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(KeyboardReadError, StopsTheRunAndNamesTheError) {
  const KeyboardCase cases[] = {
      {"on the first byte", ""},
      {"in the middle of an answer", "1\nord"},
  };
  for (const KeyboardCase& c : cases) {
    const testing_support::TempDir dir;
    dir.Write("DIRLIST", "");
    dir.Write("ord", "GAME.ZIP\r\n12\r\n");  // a whole answer "ord" would name this order
    // The reading end gets `typed`, then ECONNRESET: its peer goes with bytes it never read.
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    ASSERT_EQ(::write(ends[0], "x", 1), 1);
    ASSERT_EQ(::write(ends[1], c.typed.data(), c.typed.size()),
              static_cast<ssize_t>(c.typed.size()));
    ::close(ends[1]);
    SpawnedProgram program("copyorder", {}, dir.path(), {}, ends[0]);
    ::close(ends[0]);
    program.WaitForEnd();
    EXPECT_EQ(program.exit_code(), 100) << c.what << "\n" << program.out() << program.err();
    EXPECT_TRUE(std::regex_match(program.out(),
                                 std::regex("Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
        << c.what << ": " << program.out();
    EXPECT_NE(program.err().find("read the keyboard: Connection reset by peer"), std::string::npos)
        << c.what << ": " << program.err();
    EXPECT_EQ(program.err().find("keyboard input ended"), std::string::npos) << c.what;
    // "ord" was not taken for an answer: the order was not read, and nothing asked further.
    EXPECT_LE(Count(program.err(), "File name: "), 1u) << c.what << ": " << program.err();
    EXPECT_EQ(program.err().find("Enter Drive&Path"), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace failure_test
