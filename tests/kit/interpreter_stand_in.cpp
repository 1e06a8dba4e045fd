// Stands in for COMMAND.COM in the copier's working directory: it writes "started" (its
// process id) there, then waits as a long copy would, until a signal comes; SIGTERM or SIGHUP
// writes "stopped" with the signal's number, and it ends with exit code 1.
//
// A file "stand_in.mode" in the working directory changes what it does with the copy. Its
// lines: the mode, the host path of the source, the host path of the copy.
//   finish-at-stop  the stop finds the copy just done: it is put in place, and exit code 0
//   placed          the copy is put in place before "started"; the stop ends it with code 1
//   late            waits for a file "go" instead of a signal, then puts the copy in place
//                   and ends with 0 (a copy that goes on after the copier is gone)
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>

namespace {

std::string mode, source, target;

void Note(const char* name, const std::string& text) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] const auto put = ::write(fd, text.data(), text.size());
  ::close(fd);
}

// Plain system calls only: it also runs in the signal handler.
void PutCopyInPlace() {
  const int in = ::open(source.c_str(), O_RDONLY);
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  char buffer[4096];
  ssize_t got;
  while (in >= 0 && out >= 0 && (got = ::read(in, buffer, sizeof buffer)) > 0)
    [[maybe_unused]] const auto put = ::write(out, buffer, static_cast<std::size_t>(got));
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
}

void OnStop(int signal_number) {
  Note("stopped", std::to_string(signal_number));
  if (mode == "finish-at-stop") {
    PutCopyInPlace();
    _exit(0);
  }
  _exit(1);
}

}  // namespace

int main() {
  std::ifstream settings("stand_in.mode");
  std::getline(settings, mode);
  std::getline(settings, source);
  std::getline(settings, target);
  std::signal(SIGTERM, OnStop);
  std::signal(SIGHUP, OnStop);
  if (mode == "placed") PutCopyInPlace();
  Note("started", std::to_string(::getpid()));
  if (mode == "late") {
    while (::access("go", F_OK) != 0) ::usleep(10000);
    PutCopyInPlace();
    return 0;
  }
  for (;;) ::pause();
}
