/*
 * Builds the environments under which a preloaded library counts, fails or signals a program's
 * calls, and reads back the files it leaves in `dir`. A counting run lists the calls, and a place
 * in that list picks the call for a later run. Each run needs a fresh directory, since the counter
 * kept there goes on from its last value.
 */
#include "fault_plan.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

namespace fault_test {

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> LibraryEnv(const fs::path& dir, const std::string& mode) {
  return {{"LD_PRELOAD", FAULT_LIBRARY}, {"FAULT_DIR", dir.string()}, {"FAULT_MODE", mode}};
}

}  // namespace

std::map<std::string, std::string> CountingEnv(const fs::path& dir) {
  return LibraryEnv(dir, "count");
}

std::map<std::string, std::string> FailingEnv(const fs::path& dir, const Fault& f) {
  auto env = LibraryEnv(dir, "fail");
  env["FAULT_PROGRAM"] = f.program;
  // Counted over all kinds, from 1: if CountedCalls gave open, read, write, call 3 fails the
  // write.
  env["FAULT_CALL"] = std::to_string(f.call);
  env["FAULT_ERRNO"] = f.error;
  return env;
}

std::map<std::string, std::string> KillingEnv(const fs::path& dir, const Kill& k) {
  auto env = LibraryEnv(dir, "kill");
  env["FAULT_PROGRAM"] = k.program;
  env["FAULT_CALL"] = std::to_string(k.call);
  env["FAULT_SIGNAL"] = std::to_string(k.signal);
  env["FAULT_TARGET"] = std::string(1, k.target);
  return env;
}

// `program` is the executable's own file name, even when it was started through a link of another
// name.
std::vector<std::string> CountedCalls(const fs::path& dir, const std::string& program) {
  std::vector<std::string> calls;
  std::ifstream in(dir / ("calls." + program));
  for (std::string line; std::getline(in, line);) calls.push_back(line);
  return calls;
}

std::optional<Fired> FiredCall(const fs::path& dir) {
  std::ifstream in(dir / "fired");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  std::istringstream fields(line);
  Fired fired;
  // For a kill, `error` holds the signal number; for "short" and "drop" it is -1.
  fields >> fired.program >> fired.call >> fired.kind >> fired.error >> std::ws;
  // The path is the rest of the line, so spaces in it survive.
  std::getline(fields, fired.target);
  return fired;
}

void WaitForProcesses(const fs::path& dir) {
  const int fd = ::open((dir / "alive").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // Blocks until the last process holding the shared lock has ended; a signal only restarts the
  // wait.
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
  ::close(fd);
}

bool CanBeInterrupted(const std::string& kind) {
  static const std::set<std::string> kinds = {
      "open", "openat", "read", "pread", "write", "pwrite", "ftruncate", "waitpid", "tcsetattr",
      "poll", "ppoll", "nanosleep", "dup2", "dup3", "fcntl", "flock",
      // Made again by the seam, as every call that does not wait is.
      "lseek", "fstat", "stat", "lstat", "access", "faccessat", "rename", "unlink", "linkat",
      "symlink", "fsync", "fdatasync", "fchmod", "futimens", "opendir", "readdir", "mkostemp",
      "tcgetattr", "ioctl"};
  return kinds.count(kind) > 0;
}

}  // namespace fault_test
