// How a run is set up for the preloaded fault library (fault_inject.c): counted, or with one
// call failed, or with a signal sent at one call; and what the library recorded.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fault_test {

struct Fault {
  std::string program;  // "copyorder", "COMMAND.COM"
  long call = 0;        // 1 = its first call, counted over every run of that program
  std::string kind;     // "write": what the counting run saw at that number
  std::string error;    // "EIO", ..., or "short"
};

struct Kill {
  std::string program;
  long call = 0;
  int signal = 0;
  char target = 's';  // s the process itself, p its parent, g its process group; L the
                      // program the terminal started, G its process group (for mtools,
                      // which runs in a group of its own)
};

// The environment for the programs of one run; `dir` is the library's own scratch directory.
std::map<std::string, std::string> CountingEnv(const std::filesystem::path& dir);
std::map<std::string, std::string> FailingEnv(const std::filesystem::path& dir, const Fault& f);
std::map<std::string, std::string> KillingEnv(const std::filesystem::path& dir, const Kill& k);

// The kinds of call a counting run saw, in order, for one program (index 0 is call 1).
std::vector<std::string> CountedCalls(const std::filesystem::path& dir, const std::string& program);

// What the library did: the call it failed or the moment it sent its signal.
struct Fired {
  std::string program;
  long call = 0;
  std::string kind;
  int error = 0;       // -1 for a short read or write
  std::string target;  // the file the call was about: a path, "/dev/pts/3", "pipe:[..]", "-"
};
std::optional<Fired> FiredCall(const std::filesystem::path& dir);

// Waits until no process that the library was loaded into is still alive.
void WaitForProcesses(const std::filesystem::path& dir);

// The calls that may fail with EINTR on a signal: a program must make them again.
bool CanBeInterrupted(const std::string& kind);

}  // namespace fault_test
