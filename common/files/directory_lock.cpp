#include "directory_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "interrupted_call.hpp"
#include "pause.hpp"
#include "run_error.hpp"
#include "stop.hpp"
#include "system_calls.hpp"

namespace dos {
namespace {

constexpr int kTries = 30;
constexpr unsigned kPauseBetweenTries = 100;  // milliseconds

std::string ReadSmallFile(const std::string& path) {
  std::string text;
  const int fd = host::Open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char chunk[4096];
  ssize_t got;
  while ((got = host::Read(fd, chunk, sizeof chunk)) > 0 && text.size() < (1u << 20))
    text.append(chunk, static_cast<std::size_t>(got));
  host::Close(fd);
  return text;
}

// Who holds the directory: the system's table of locks names the process, and the process
// table its program. Empty where neither can be read.
std::string Holder(const struct stat& directory) {
  char identity[64];
  std::snprintf(identity, sizeof identity, " %02x:%02x:%llu ", major(directory.st_dev),
                minor(directory.st_dev), static_cast<unsigned long long>(directory.st_ino));
  const std::string locks = ReadSmallFile("/proc/locks");
  std::size_t line_start = 0;
  while (line_start < locks.size()) {
    std::size_t line_end = locks.find('\n', line_start);
    if (line_end == std::string::npos) line_end = locks.size();
    const std::string line = locks.substr(line_start, line_end - line_start);
    line_start = line_end + 1;
    // "1: FLOCK  ADVISORY  WRITE 4321 08:01:1234 0 EOF"
    const auto at = line.find(identity);
    if (line.find("FLOCK") == std::string::npos || at == std::string::npos) continue;
    const auto pid_start = line.find_last_of(' ', at - 1);
    const std::string pid = line.substr(pid_start + 1, at - pid_start - 1);
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == "0")
      continue;
    std::string program = ReadSmallFile("/proc/" + pid + "/comm");
    while (!program.empty() && (program.back() == '\n' || program.back() == ' '))
      program.pop_back();
    if (program.empty()) return "process " + pid;
    return program + " (process " + pid + ")";
  }
  return {};
}

[[noreturn]] void Stop(int code, const std::string& path, std::string_view reason,
                       const SourcePlace& where) {
  RunErrorStop(code, {"hold the working directory", ".", path, reason}, where);
}

}  // namespace

void HoldWorkingDirectory(SourcePlace where) {
  char cwd[4096];
  const std::string path = host::Getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
  const int fd =
      RetryInterrupted([] { return host::Open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) Stop(ErrorCodeFromErrno(errno), path, std::strerror(errno), where);
  for (int attempt = 1;; ++attempt) {
    if (host::Flock(fd, LOCK_EX | LOCK_NB) == 0) return;  // held until the program ends
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      host::Close(fd);  // no locks on this file system: the directory is used without one
      return;
    }
    if (attempt == kTries) break;
    console::Sleep(kPauseBetweenTries);
    CheckCtrlBreak();
  }
  struct stat directory {};
  const std::string holder = host::Fstat(fd, &directory) == 0 ? Holder(directory) : std::string();
  const std::string reason = "in use by " + (holder.empty() ? "another program" : holder) +
                             "; run again when it has ended";
  Stop(error::kAccessDenied, path, reason, where);
}

}  // namespace dos
