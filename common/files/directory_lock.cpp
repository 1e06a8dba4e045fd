/*
 * Takes an exclusive lock on the current directory through a descriptor left open, trying again
 * while another holder has it and ending in a run-time error stop when the tries run out.
 */
#include "files/directory_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/lock_holder.hpp"
#include "host/system_calls.hpp"
#include "run/pause.hpp"
#include "run/run_error.hpp"
#include "run/stop.hpp"

namespace files {
namespace {

constexpr int kTries = 30;
constexpr unsigned kPauseBetweenTries = 100;  // milliseconds

[[noreturn]] void Stop(int code, const std::string& path, std::string_view reason,
                       const base::SourcePlace& where) {
  run::RunErrorStop(code, {"hold the working directory", ".", path, reason}, where);
}

}  // namespace

void HoldWorkingDirectory(base::SourcePlace where) {
  char cwd[4096];
  const std::string path = host::Getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
  const int fd = host::Open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Stop(run::ErrorCodeFromErrno(errno), path, std::strerror(errno), where);
  for (int attempt = 1;; ++attempt) {
    // The lock lives as long as this open descriptor, so closing it here would let a second run
    // in.
    if (host::Flock(fd, LOCK_EX | LOCK_NB) == 0) return;  // held until the program ends
    if (errno != EWOULDBLOCK) {
      host::Close(fd);  // no locks on this file system: the directory is used without one
      return;
    }
    // The 30th refusal leaves before pausing, so the wait is 29 pauses of 100 ms, 2.9 seconds
    // unscaled.
    if (attempt == kTries) break;
    run::Sleep(kPauseBetweenTries);
    run::CheckCtrlBreak();
  }
  // The holder is looked up from the directory's status; if that fails or finds none, the message
  // says "another program".
  struct stat directory {};
  const std::string holder =
      host::Fstat(fd, &directory) == 0 ? host::FlockHolder(directory) : std::string();
  const std::string reason = "in use by " + (holder.empty() ? "another program" : holder) +
                             "; run again when it has ended";
  Stop(run::error::kAccessDenied, path, reason, where);
}

}  // namespace files
