// The bytes copyorder sends to an 80 x 25 terminal for its start-up screen, over what the
// screen holds: the cells that differ from a blank in the terminal's own colours (a character,
// or a background of its own as in the work window) plus the colour changes (SGR sequences)
// sent. A repaint of the screen per character would be far over the goal. The same over the
// cells that hold a character alone is printed too: that one counts every box character's
// three UTF-8 bytes against a single cell.
//
// The screen is worked out from the bytes by a small interpreter of the sequences the console
// sends (cursor moves, erases, repeats, colours).
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.hpp"

namespace {

struct Screen {
  struct Cell {
    char32_t c = U' ';
    int background = -1;
  };
  std::array<Cell, 80 * 25> cells{};
  int column = 0, row = 0;
  int background = -1;
  int sgr_count = 0;
  void Put(char32_t c) {
    if (column < 80 && row < 25) cells[row * 80 + column] = {c, background};
    if (column < 79) ++column;
  }
  void Erase(int index) { cells[index] = {U' ', background}; }
  int WithCharacter() const {
    int n = 0;
    for (const Cell& cell : cells) n += cell.c != U' ';
    return n;
  }
  int NotBlank() const {
    int n = 0;
    for (const Cell& cell : cells) n += cell.c != U' ' || cell.background != -1;
    return n;
  }
};

// Interprets `bytes`; unknown sequences are skipped.
void Interpret(const std::string& bytes, Screen& s) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char b = bytes[i];
    if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t j = i + 2;
      std::vector<int> params{0};
      bool private_mode = false;
      while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) {
        if (bytes[j] == ';')
          params.push_back(0);
        else if (bytes[j] >= '0' && bytes[j] <= '9')
          params.back() = params.back() * 10 + (bytes[j] - '0');
        else
          private_mode = true;
        ++j;
      }
      const char final = j < bytes.size() ? bytes[j] : 0;
      const int p0 = params[0];
      if (!private_mode) {
        switch (final) {
          case 'H':
            s.row = (p0 ? p0 : 1) - 1;
            s.column = (params.size() > 1 && params[1] ? params[1] : 1) - 1;
            break;
          case 'A': s.row -= p0 ? p0 : 1; break;
          case 'B': s.row += p0 ? p0 : 1; break;
          case 'C': s.column += p0 ? p0 : 1; break;
          case 'D': s.column -= p0 ? p0 : 1; break;
          case 'J':
            if (p0 == 2)
              for (int k = 0; k < 80 * 25; ++k) s.Erase(k);
            break;
          case 'X':
            for (int k = 0; k < (p0 ? p0 : 1) && s.column + k < 80; ++k)
              s.Erase(s.row * 80 + s.column + k);
            break;
          case 'm':
            ++s.sgr_count;
            for (int p : params) {
              if (p == 0 || p == 49) s.background = -1;
              if (p >= 40 && p <= 47) s.background = p - 40;
            }
            break;
          default: break;
        }
      }
      i = j + 1;
      continue;
    }
    if (b == '\r') {
      s.column = 0;
      ++i;
      continue;
    }
    if (b == '\n') {
      ++s.row;
      ++i;
      continue;
    }
    if (b < 0x20) {
      ++i;
      continue;
    }
    char32_t c = b;
    std::size_t length = 1;
    if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      length = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      length = 3;
    }
    for (std::size_t k = 1; k < length && i + k < bytes.size(); ++k)
      c = (c << 6) | (bytes[i + k] & 0x3F);
    s.Put(c);
    i += length;
  }
}

// Runs copyorder on a pseudo-terminal until its menu is up, answers it, and returns every
// byte it wrote.
std::string StartUpBytes(const std::string& program, const std::string& dir,
                         const std::vector<std::string>& args) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::string out;
  bool answered = false;
  char buffer[4096];
  for (;;) {
    // Once the menu is out and nothing more comes, the keyboard is being read: answer it.
    pollfd wait{master, POLLIN, 0};
    const bool menu_shown = out.find("Input") != std::string::npos;
    const int ready = poll(&wait, 1, menu_shown && !answered ? 300 : 10000);
    if (ready == 0 && menu_shown && !answered) {
      answered = true;
      if (write(master, "\r", 1) != 1) break;
      continue;
    }
    if (ready <= 0) break;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  // The start-up is over; the copier would go on to ask for the order.
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s BIN_DIR\n", argv[0]);
    return 2;
  }
  const std::string program =
      std::filesystem::absolute(std::string(argv[1]) + "/copyorder").string();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("bench_console_startup_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream list(dir / "DIRLIST", std::ios::binary);
    list << "Board\r\n\r\nDir  Title\r\n-----\r\n\r\n 01 Utilities              N\r\n";
  }
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"MONO"}}) {
    const std::string bytes = StartUpBytes(program, dir.string(), args);
    Screen screen;
    Interpret(bytes, screen);
    const char* mode = args.empty() ? "" : ", MONO";
    std::printf(
        "start-up%s: %zu bytes, %d cells not blank (%d with a character), %d colour "
        "changes\n",
        mode, bytes.size(), screen.NotBlank(), screen.WithCharacter(), screen.sgr_count);
    const int shown = screen.NotBlank() + screen.sgr_count;
    bench::Report(std::string("console start-up bytes / (cells + colour changes)") + mode,
                  shown > 0 ? static_cast<double>(bytes.size()) / shown : 1e9, 3.0);
    const int characters = screen.WithCharacter() + screen.sgr_count;
    std::printf("  over cells with a character only: %.2f\n",
                characters > 0 ? static_cast<double>(bytes.size()) / characters : 1e9);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
