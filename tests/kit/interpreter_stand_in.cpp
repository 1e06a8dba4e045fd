// Stands in for COMMAND.COM in the copier's working directory: it writes "started" (its
// process id) there, then waits as a long copy would, until a signal comes; SIGTERM or SIGHUP
// writes "stopped" with the signal's number, and it ends.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

void Note(const char* name, const std::string& text) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] const auto put = ::write(fd, text.data(), text.size());
  ::close(fd);
}

void OnStop(int signal_number) {
  Note("stopped", std::to_string(signal_number));
  _exit(0);
}

}  // namespace

int main() {
  std::signal(SIGTERM, OnStop);
  std::signal(SIGHUP, OnStop);
  Note("started", std::to_string(::getpid()));
  for (;;) ::pause();
}
