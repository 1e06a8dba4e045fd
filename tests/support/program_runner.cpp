/*
 * Runs a program with pipes on its three standard streams, feeds and drains them in one poll loop,
 * then reaps it and reports how it ended. RunAsUnprivileged rewrites a spec before it goes to Run,
 * so that setpriv starts the program; WhyNotUnprivileged tries that same pair once to see whether
 * it works. TempDir and the binary file helpers hold what a run reads and leaves behind.
 */
#include "program_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace testing_support {

// A name with a slash stays as it is, such as "/bin/true"; a bare name gets the build's directory
// in front.
std::string BinPath(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  return std::string(TOOLKIT_BIN_DIR) + "/" + program;
}

// A coverage build's program that cannot write its counts (run as another user, under a file
// size limit) says so on standard error, a line for each file of counts: the build's own note,
// never the program's, so the tests do not see it there.
namespace {
void DropCoverageNotes([[maybe_unused]] std::string& err) {
#ifdef TOOLKIT_COVERAGE_FLUSH
  constexpr std::string_view kNotes[] = {"profiling:", "libgcov profiling error:"};
  std::string kept;
  for (std::size_t at = 0; at < err.size();) {
    // Without a further newline find gives npos and min takes the last index, so an unfinished
    // last line ends at err.size(): "ab\ncd" splits into [0,3) and [3,5).
    const std::size_t end = std::min(err.find('\n', at), err.size() - 1) + 1;
    const std::string_view line(err.data() + at, end - at);
    if (std::none_of(std::begin(kNotes), std::end(kNotes),
                     [&](std::string_view note) { return line.starts_with(note); }))
      kept.append(line);
    at = end;
  }
  err = std::move(kept);
#endif
}
}  // namespace

RunResult Run(const RunSpec& spec) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe");
  const std::string path = BinPath(spec.program);
  std::vector<std::string> env_strings;
  // A PATH the run asks for stands in for the test's own (of two, the first would be read).
  if (const char* p = std::getenv("PATH"); p != nullptr && !spec.env.contains("PATH"))
    env_strings.push_back(std::string("PATH=") + p);
  env_strings.push_back("LC_ALL=C.UTF-8");
  env_strings.push_back("TZ=" + std::string(std::getenv("TZ") ? std::getenv("TZ") : "UTC"));
  for (const auto& [key, value] : spec.env) env_strings.push_back(key + "=" + value);
  // These pointers lead into env_strings, which must not grow from here on, since a reallocation
  // would leave them dangling.
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_strings{path};
  arg_strings.insert(arg_strings.end(), spec.args.begin(), spec.args.end());
  std::vector<char*> argv;
  for (auto& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setsid();  // no controlling terminal
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The child must drop its own copy of its input's write end, or it would never read end of
    // file there.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    if (!spec.cwd.empty() && chdir(spec.cwd.c_str()) != 0) _exit(126);
    if (spec.stdout_unread) {  // like `program | head -c 0`: the reader is gone at once
      int unread[2];
      if (pipe(unread) != 0) _exit(126);
      close(unread[0]);
      // This replaces the child's last write end of out_pipe, so the parent soon reads end of file
      // and result.out stays empty.
      dup2(unread[1], 1);
      close(unread[1]);
    }
    if (spec.file_size_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(spec.file_size_limit),
                         static_cast<rlim_t>(spec.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    // Ignored signals stay ignored across execve, and the parent ignores SIGPIPE from its first
    // run on, so the defaults are put back.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // A blocking write of a large input could stall here while the program is itself stuck on a full
  // output pipe that this loop has to empty.
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
  signal(SIGPIPE, SIG_IGN);

  RunResult result;
  std::size_t written = 0;
  int in_fd = in_pipe[1];
  if (spec.close_stdin || spec.input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  bool out_open = true, err_open = true;
  char buffer[65536];
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    int out_at = -1, err_at = -1, in_at = -1;
    if (out_open) fds[out_at = n++] = {out_pipe[0], POLLIN, 0};
    if (err_open) fds[err_at = n++] = {err_pipe[0], POLLIN, 0};
    if (in_fd >= 0) fds[in_at = n++] = {in_fd, POLLOUT, 0};
    // The 60 seconds start anew with each round, so they limit silence, not the whole run. After
    // the kill, what was read so far is still returned.
    if (poll(fds, static_cast<nfds_t>(n), 60000) <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    auto drain = [&](int at, int fd, std::string& into, bool& open) {
      // A hangup can come without POLLIN, so it leads to a read as well; the read that returns 0
      // marks the stream closed.
      if (at < 0 || !(fds[at].revents & (POLLIN | POLLHUP | POLLERR))) return;
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0)
        open = false;
      else
        into.append(buffer, static_cast<std::size_t>(got));
    };
    drain(out_at, out_pipe[0], result.out, out_open);
    drain(err_at, err_pipe[0], result.err, err_open);
    if (in_at >= 0 && (fds[in_at].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t put = write(in_fd, spec.input.data() + written, spec.input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      // Closing the pipe is what gives the program its end of file.
      if (put < 0 || written == spec.input.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int status = 0;
  rusage usage{};
  // wait4 also gives this one child's resource usage. After a signal exit_code keeps its -1; after
  // a normal exit signal keeps its 0.
  wait4(pid, &status, 0, &usage);
  result.peak_rss_kib = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  DropCoverageNotes(result.err);
  return result;
}

namespace {
constexpr const char* kSetpriv = "/usr/bin/setpriv";
}

// The probe runs once per process and its answer is kept for later calls.
const std::string& WhyNotUnprivileged() {
  static const std::string why = [] {
    if (::geteuid() != 0) return std::string("needs root to run a program as another user");
    if (::access(kSetpriv, X_OK) != 0) return std::string("no ") + kSetpriv;
    RunSpec probe;
    probe.program = "/bin/true";
    RunAsUnprivileged(probe);
    const RunResult run = Run(probe);
    if (run.exit_code != 0) return "setpriv cannot change the user here: " + run.err;
    return std::string();
  }();
  return why;
}

// BinPath is applied to the old program name before setpriv takes its place. The "--" ends
// setpriv's own options, so arguments such as "-x" reach the program.
void RunAsUnprivileged(RunSpec& spec) {
  std::vector<std::string> args = {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                   BinPath(spec.program)};
  args.insert(args.end(), spec.args.begin(), spec.args.end());
  spec.program = kSetpriv;
  spec.args = std::move(args);
}

TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("toolkit-test-" + std::to_string(random()));
    // create_directory returns false for a directory that already exists, and another number is
    // tried; other failures throw.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  // Failures go into this code instead of being thrown out of the destructor. The walk yields a
  // directory before entering it, so its permissions are back in time.
  std::error_code ignored;
  // Give back write permission that a test took away, so everything can go. A link is not
  // followed: what it leads to (a device, a file outside) is not the test's to change.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    if (!it->is_symlink(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

// The name must be relative: joining an absolute path would replace the directory.
std::filesystem::path TempDir::Write(const std::string& name, const std::string& bytes) const {
  const auto file = path_ / name;
  std::filesystem::create_directories(file.parent_path());
  WriteFile(file, bytes);
  return file;
}

std::string TempDir::Read(const std::string& name) const { return ReadFile(path_ / name); }

bool TempDir::Exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace testing_support
