// The console's cost per character: 1 MB of text written through the console to a
// pseudo-terminal (lines of 20 to 79 characters, each with WriteLine, the screen scrolling),
// over the same text written straight to the pseudo-terminal, a line per write: both in a child
// on a fresh pseudo-terminal, timed alternately in pairs.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "console/console.hpp"

namespace {

constexpr int kPairs = 21;

std::vector<std::string> MakeLines() {
  std::vector<std::string> lines;
  std::size_t total = 0;
  unsigned seed = 12345;
  while (total < (1u << 20)) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t length = 20 + (seed >> 16) % 60;
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('!' + (seed + i * 7) % 90);
    total += line.size();
    lines.push_back(std::move(line));
  }
  return lines;
}

// Runs `work` in a child on a fresh 80 x 25 pseudo-terminal, reading everything it writes;
// the seconds until it has ended and its output is drained.
template <typename Work>
double OnPty(Work work) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    work();
    _exit(0);
  }
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const std::vector<std::string> lines = MakeLines();
  auto straight = [&] {
    return OnPty([&] {
      for (const std::string& line : lines) {
        const std::string bytes = line + "\r\n";
        if (write(STDOUT_FILENO, bytes.data(), bytes.size()) < 0) _exit(1);
      }
    });
  };
  bench::Report("console 1 MB to a pty / straight to the pty",
                bench::TimePairs(
                    kPairs,
                    [&] {
                      return OnPty([&] {
                        files::RunContext run;  // made in the child, on the pty
                        console::Console screen(run);
                        screen.Clear();
                        for (const std::string& line : lines) screen.WriteLine(line);
                      });
                    },
                    straight),
                3.0);
  // The same as a write and a line end of their own: two operations, each shown at once.
  bench::Report("console 1 MB to a pty as Write and LineEnd / straight",
                bench::TimePairs(
                    kPairs,
                    [&] {
                      return OnPty([&] {
                        files::RunContext run;  // made in the child, on the pty
                        console::Console screen(run);
                        screen.Clear();
                        for (const std::string& line : lines) {
                          screen.Write(line);
                          screen.LineEnd();
                        }
                      });
                    },
                    straight),
                3.0);
  return 0;
}
