/*
 * Turns a file's device and inode numbers into the text that marks it in /proc/locks, finds a
 * FLOCK line holding that text, and reads the program's name from the process's comm file. The
 * first line with a usable process number decides the answer. It is a snapshot: the lock may have
 * changed hands by the time the caller uses it.
 */
#include "host/lock_holder.hpp"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <cstdio>

#include "host/system_calls.hpp"

namespace host {
namespace {

std::string ReadSmallFile(const std::string& path) {
  std::string text;
  const int fd = Open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char chunk[4096];
  ssize_t got;
  while ((got = Read(fd, chunk, sizeof chunk)) > 0 && text.size() < (1u << 20))
    text.append(chunk, static_cast<std::size_t>(got));
  Close(fd);
  return text;
}

}  // namespace

std::string FlockHolder(const struct stat& file) {
  // The blanks at both ends make the match whole: inode 1234 is not found inside 12345.
  char identity[64];
  std::snprintf(identity, sizeof identity, " %02x:%02x:%llu ", major(file.st_dev),
                minor(file.st_dev), static_cast<unsigned long long>(file.st_ino));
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
    // In the sample line `at` is the blank after 4321, so searching back from at - 1 stops at the
    // blank before it.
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

}  // namespace host
