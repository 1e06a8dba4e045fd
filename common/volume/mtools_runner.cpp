#include "volume/mtools_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/interrupted_call.hpp"
#include "host/system_calls.hpp"

namespace volume {
namespace {

constexpr int kVolumeFd = 3;
constexpr int kHostFd = 4;
constexpr int kFirstPrivateFd = 10;  // above every descriptor the child is given

// Where mtools is looked for, in this order: the system's own directories (the Debian package
// puts it in /usr/bin), then a local install. Never the caller's PATH: a program of the same
// name earlier on it, or in the working directory through a "." in it, would be run in its
// place with the volume and the customer's files.
constexpr std::string_view kToolDirectories[] = {"/usr/bin", "/bin", "/usr/local/bin"};

// The tool's full path in the first of those directories that holds it; "" when none does.
std::string ToolPath(std::string_view tool) {
  for (const std::string_view directory : kToolDirectories) {
    std::string candidate = std::string(directory) + "/" + std::string(tool);
    if (host::Access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// The child's whole environment: a PATH of the system's directories, the host's TZ, and mtools
// settings that make its answers the same everywhere. HOME=/dev/null makes ~/.mtoolsrc a name
// that cannot exist.
std::vector<std::string> ToolEnvironment() {
  std::vector<std::string> env;
  env.push_back("PATH=/usr/bin:/bin");
  if (const char* tz = host::Getenv("TZ")) env.push_back(std::string("TZ=") + tz);
  env.push_back("HOME=/dev/null");
  env.push_back("MTOOLSRC=/dev/null");
  env.push_back("LC_ALL=C");
  env.push_back("MTOOLS_LOWER_CASE=0");
  env.push_back("MTOOLS_DOTTED_DIR=0");
  env.push_back("MTOOLS_NAME_NUMERIC_TAIL=1");
  env.push_back("MTOOLS_TWENTY_FOUR_HOUR_CLOCK=1");
  env.push_back("MTOOLS_DATE_STRING=yyyy-mm-dd");
  env.push_back("MTOOLS_SKIP_CHECK=0");
  env.push_back(LongNamesAsked() ? "MTOOLS_NO_VFAT=0" : "MTOOLS_NO_VFAT=1");
  // Nothing else of the caller's environment reaches mtools.
  return env;
}

// SIGTERM and SIGHUP held back while it lives, and taken as they would have been after it.
class StopsHeldBack {
 public:
  StopsHeldBack() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    host::Sigprocmask(SIG_BLOCK, &stops, &previous_);
  }
  ~StopsHeldBack() { host::Sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  StopsHeldBack(const StopsHeldBack&) = delete;
  StopsHeldBack& operator=(const StopsHeldBack&) = delete;

 private:
  sigset_t previous_;
};

// A copy of `fd` at kFirstPrivateFd or above, closed on exec; -1 on failure.
int Private(int fd) { return host::Fcntl(fd, F_DUPFD_CLOEXEC, kFirstPrivateFd); }

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Close(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Reset(int fd) {
    Close();
    fd_ = fd;
  }
  void Close() {
    if (fd_ >= 0) host::Close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

bool MakePipe(Fd& read_end, Fd& write_end) {
  int ends[2];
  if (host::Pipe2(ends, O_CLOEXEC) != 0) return false;
  const Fd r(ends[0]), w(ends[1]);
  read_end.Reset(Private(r.get()));
  write_end.Reset(Private(w.get()));
  return read_end.get() >= 0 && write_end.get() >= 0;
}

// A pipe or the poll that fails this many times in a row is given up: its read end is
// closed, so that mtools ends on its next write there rather than waiting on it for ever.
constexpr int kFailuresInARow = 3;

// Reads both pipes to their ends. A read or poll that fails (other than for a signal) leaves
// the output not whole: its errno is given back, and the pipes are read on all the same, so
// that mtools is not stopped half-way through a write; 0 when all was read.
int Drain(Fd& out_fd, Fd& err_fd, std::string& out, std::string& err) {
  Fd* ends[2] = {&out_fd, &err_fd};
  pollfd fds[2] = {{out_fd.get(), POLLIN, 0}, {err_fd.get(), POLLIN, 0}};
  std::string* into[2] = {&out, &err};
  int failures[3] = {0, 0, 0};  // in a row: each pipe's reads, then the poll
  int error = 0;
  const auto failed = [&](int& count) {
    if (error == 0) error = errno;
    return ++count >= kFailuresInARow;
  };
  char buffer[65536];
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (host::Poll(fds, 2, -1) < 0) {
      if (errno == EINTR || !failed(failures[2])) continue;
      for (Fd* end : ends) end->Close();
      return error;
    }
    failures[2] = 0;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = host::Read(fds[i].fd, buffer, sizeof buffer);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got < 0 && !failed(failures[i])) continue;
      if (got <= 0) {
        fds[i].fd = -1;
        ends[i]->Close();
        continue;
      }
      failures[i] = 0;
      into[i]->append(buffer, static_cast<std::size_t>(got));
    }
  }
  return error;
}

}  // namespace

std::string ToolRun::Problem(std::string_view tool) const {
  if (!started) return std::string(tool) + " could not be started: " + err;
  if (output_error != 0)
    return std::string(tool) + "'s output could not be read: " + std::strerror(output_error);
  if (wait_error != 0)
    return std::string(tool) + "'s end could not be learnt: " + std::strerror(wait_error);
  std::string words = err;
  while (!words.empty() && (words.back() == '\n' || words.back() == ' ')) words.pop_back();
  if (const auto last_line = words.rfind('\n'); last_line != std::string::npos)
    words.erase(0, last_line + 1);
  if (!words.empty()) return words;
  return std::string(tool) + (exit_code >= 0 ? " failed with exit code " + std::to_string(exit_code)
                                             : std::string(" was ended by a signal"));
}

bool LongNamesAsked() {
  const char* asked = host::Getenv("DOS_FAT_LONG_NAMES");
  return asked != nullptr && std::string_view(asked) == "1";
}

std::string WhyNoMtools() {
  for (const char* tool : {"mcopy", "mdir", "mdel", "mren", "mattrib", "mformat"})
    if (ToolPath(tool).empty())
      return std::string(tool) + " is not installed (Debian package mtools)";
  return "";
}

ToolRun RunTool(std::string_view tool, int volume_fd, std::initializer_list<std::string_view> args,
                int host_fd) {
  ToolRun run;
  const Fd volume(Private(volume_fd));
  const Fd host(host_fd >= 0 ? Private(host_fd) : -1);
  Fd out_read, out_write, err_read, err_write;
  if (volume.get() < 0 || (host_fd >= 0 && host.get() < 0) || !MakePipe(out_read, out_write) ||
      !MakePipe(err_read, err_write)) {
    run.err = std::strerror(errno);
    return run;
  }

  const std::string program = ToolPath(tool);
  if (program.empty()) {
    run.err = std::string(tool) + " is not installed (Debian package mtools)";
    return run;
  }
  std::vector<std::string> words = {std::string(tool), "-i",
                                    "/proc/self/fd/" + std::to_string(kVolumeFd)};
  for (const std::string_view arg : args) words.emplace_back(arg);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_words = ToolEnvironment();
  std::vector<char*> envp;
  for (std::string& word : env_words) envp.push_back(word.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_write.get(), STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, volume.get(), kVolumeFd);
  if (host.get() >= 0) posix_spawn_file_actions_adddup2(&actions, host.get(), kHostFd);
  // Its own process group: a Ctrl-C at the terminal reaches this program, which lets the
  // command end and then cleans up, rather than killing mtools half-way through a write.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGQUIT})
    sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  // Held from the start to the end of the command: mtools never works on after this program.
  const StopsHeldBack held;
  pid_t pid = -1;
  const int spawned =
      host::PosixSpawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  out_write.Close();
  err_write.Close();
  if (spawned != 0) {
    run.err = std::strerror(spawned);
    return run;
  }
  run.started = true;
  run.output_error = Drain(out_read, err_read, run.out, run.err);
  int status = 0;
  if (host::RetryInterrupted([&] { return host::Waitpid(pid, &status, 0); }) == pid)
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  else
    run.wait_error = errno;
  return run;
}

}  // namespace volume
