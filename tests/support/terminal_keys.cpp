// Runs a program on an 80 x 25 pseudo-terminal of its own and types answers into it, each
// followed by Enter once the program has gone quiet (it is then waiting for the keyboard),
// with pauses skipped. Prints the screen before the last answer and the screen at the end,
// and ends with the program's exit code. For walking through a program unattended, as
// `make demo` does:
//   terminal_keys PROGRAM [ARG...] -- ANSWER...
// An answer that begins with "!" is no answer: the rest is a shell command, run once the
// program has gone quiet, before the next answer is typed (`floppy new A: disk2.img` while the
// copier waits for a new disk). The DOS_DRIVE_ variables are passed on; the program runs in
// the current directory.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "terminal_harness.hpp"

extern char** environ;

namespace {

void PrintScreen(const testing_support::TerminalSession& t, const std::string& heading) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(t.RowText(row));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::printf("\n--- %s\n", heading.c_str());
  for (const std::string& row : rows) std::printf("%s\n", row.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  testing_support::TerminalOptions options;
  std::vector<std::string> answers;
  bool after_dashes = false;
  for (int i = 1; i < argc; ++i) {
    if (!after_dashes && std::strcmp(argv[i], "--") == 0) {
      after_dashes = true;
    } else if (after_dashes) {
      answers.emplace_back(argv[i]);
    } else if (options.program.empty()) {
      options.program = std::filesystem::absolute(argv[i]).string();
    } else {
      options.args.emplace_back(argv[i]);
    }
  }
  if (options.program.empty()) {
    std::fprintf(stderr, "usage: terminal_keys PROGRAM [ARG...] -- ANSWER...\n");
    return 2;
  }
  options.cwd = std::filesystem::current_path().string();
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("DOS_DRIVE_", 0) == 0) {
      const auto equals = entry.find('=');
      options.env[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
  }
  testing_support::TerminalSession t(options);
  for (std::size_t i = 0; i < answers.size(); ++i) {
    t.Settle(400);
    if (!t.running()) break;
    if (answers[i].rfind('!', 0) == 0) {
      std::printf("\n$ %s\n", answers[i].c_str() + 1);
      std::fflush(stdout);
      if (std::system(answers[i].c_str() + 1) != 0) {
        std::fprintf(stderr, "terminal_keys: \"%s\" failed\n", answers[i].c_str() + 1);
        return 1;
      }
      continue;
    }
    if (i + 1 == answers.size()) PrintScreen(t, "screen before typing \"" + answers[i] + "\"");
    t.Type(answers[i] + "\r");
  }
  const int code = t.WaitExit(60);
  PrintScreen(t, "screen at the end (exit code " + std::to_string(code) + ")");
  return code < 0 ? 1 : code;
}
