// Runs a built program the way an operator's shell would, in a directory of the test's own,
// and gives back everything it did: exit code, standard output, standard error.
//
// The program runs in a new session, so it has no controlling terminal: its console writes
// plain text to standard error and reads the keyboard from standard input.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
  int exit_code = -1;  // -1 when killed by a signal
  int signal = 0;
  std::string out;        // standard output
  std::string err;        // standard error (the console, when there is no terminal)
  long peak_rss_kib = 0;  // the program's peak resident memory
};

struct RunSpec {
  std::string program;  // a name in the build's bin directory, or a path
  std::vector<std::string> args;
  std::filesystem::path cwd;               // where it runs
  std::string input;                       // standard input
  std::map<std::string, std::string> env;  // added to a clean environment
  bool close_stdin = false;                // /dev/null-like: no input at all
  bool stdout_unread = false;              // standard output a pipe whose reader has gone
  long file_size_limit = -1;               // RLIMIT_FSIZE in bytes, when not -1
};

RunResult Run(const RunSpec& spec);

// Access failures are tested by running a program as the unprivileged user 65534 through
// setpriv, which only root can do. "" when it can be done here; otherwise the reason, for
// GTEST_SKIP.
const std::string& WhyNotUnprivileged();
// Makes `spec` run its program, with its arguments, as that user.
void RunAsUnprivileged(RunSpec& spec);

std::string BinPath(const std::string& program);

// A fresh, empty directory that is removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Writes a file (creating its directories); returns its path.
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// "a\r\nb\r\n" from {"a", "b"}: the lines the programs write.
std::string CrLfLines(const std::vector<std::string>& lines);

}  // namespace testing_support
