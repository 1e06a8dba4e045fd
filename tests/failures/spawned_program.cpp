/*
 * Starts a program in a session of its own with its output in files, then follows it by polling
 * /proc and waitpid. WaitUntilAsleepIn tells when the program has reached its wait; EndsAt then
 * sends the signal and judges what follows. pid_, status_ and ended_ carry the state between
 * calls: once ended_ is set the process has been reaped and its number may belong to another,
 * which is why the destructor looks at it before killing.
 */
#include "spawned_program.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace failure_test {
namespace {

std::string ReadProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The system call the process sleeps in; -1 while it runs or sleeps elsewhere.
long AsleepIn(pid_t pid) {
  const std::string state = ReadProcFile(pid, "syscall");
  // The file reads "running" for a process that is not blocked and starts with "-1" for one
  // blocked outside a system call; both fail the digit test, as does the empty text of an
  // unreadable file. "257 0xffffff9c ..." gives 257.
  if (state.empty() || state[0] < '0' || state[0] > '9') return -1;
  return std::strtol(state.c_str(), nullptr, 10);
}

bool Pending(pid_t pid, int signal_number) {
  std::istringstream status(ReadProcFile(pid, "status"));
  // Signal n is bit n - 1 of the mask: SIGTERM, 15, is 0x4000.
  const unsigned long long bit = 1ull << (signal_number - 1);
  for (std::string line; std::getline(status, line);) {
    // SigPnd is the mask of one thread, ShdPnd that of the whole process, where a signal sent by
    // kill waits.
    if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0) continue;
    if (std::strtoull(line.c_str() + 7, nullptr, 16) & bit) return true;
  }
  return false;
}

void Pause() { ::usleep(500); }  // between two looks: the machine is shared

}  // namespace

bool CanWatchSystemCalls() {
  std::ifstream in("/proc/self/syscall");
  std::string first;
  return static_cast<bool>(in >> first);
}

SpawnedProgram::SpawnedProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::filesystem::path& cwd,
                               const std::map<std::string, std::string>& env, int stdin_fd) {
  const std::string path = testing_support::BinPath(program);
  std::vector<std::string> arg_strings{path};
  arg_strings.insert(arg_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into these strings, so arg_strings must be complete by now: growing it later could
  // move them.
  for (auto& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings{"LC_ALL=C.UTF-8", "TZ=UTC", "TOOLKIT_PAUSE_SCALE=0"};
  if (const char* p = std::getenv("PATH")) env_strings.push_back(std::string("PATH=") + p);
  for (const auto& [key, value] : env) env_strings.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // With files instead of pipes the program cannot block on output that nobody reads.
  const std::string out_path = (files_ / "out").string(), err_path = (files_ / "err").string();
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  // A blocked signal mask is inherited and would leave the test's signal pending, so the program
  // starts with nothing blocked.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  const int failed =
      posix_spawn(&pid_, path.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // After a throw here the destructor does not run, so kill is not called with a pid_ of -1, which
  // would signal every process it may reach.
  if (failed != 0) throw std::runtime_error("cannot start " + path);
}

SpawnedProgram::~SpawnedProgram() {
  if (ended_) return;
  ::kill(pid_, SIGKILL);
  Reap(true);
}

bool SpawnedProgram::Reap(bool block) {
  if (ended_) return true;
  const pid_t got = ::waitpid(pid_, &status_, block ? 0 : WNOHANG);
  ended_ = got == pid_;
  return ended_;
}

bool SpawnedProgram::WaitUntilAsleepIn(long number) {
  for (;;) {
    if (AsleepIn(pid_) == number) return true;
    if (Reap(false)) return false;
    Pause();
  }
}

bool SpawnedProgram::EndsAt(int signal_number, long number) {
  ::kill(pid_, signal_number);
  for (;;) {
    if (Reap(false)) return true;
    // Taken (no longer pending) and asleep in the same call again: the wait goes on. The
    // order of the two looks matters: the sleep seen comes after the signal was taken.
    if (!Pending(pid_, signal_number) && AsleepIn(pid_) == number) {
      ::kill(pid_, SIGKILL);
      Reap(true);
      // Keeps the test's own SIGKILL from passing for the program's end: exit_code() now gives -1
      // and signal() 0.
      status_ = -1;
      return false;
    }
    Pause();
  }
}

void SpawnedProgram::WaitForEnd() { Reap(true); }

bool SpawnedProgram::WaitUntilStopped() {
  if (ended_) return false;
  int status = 0;
  const pid_t got = ::waitpid(pid_, &status, WUNTRACED);
  if (got != pid_) return false;
  if (WIFSTOPPED(status)) return true;
  // WUNTRACED reports an end as well, and this call has then reaped the process; a later waitpid
  // could not get the status again.
  status_ = status;
  ended_ = true;
  return false;
}

void SpawnedProgram::Continue() { ::kill(pid_, SIGCONT); }

int SpawnedProgram::exit_code() const {
  return ended_ && status_ != -1 && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int SpawnedProgram::signal() const {
  return ended_ && status_ != -1 && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

std::string SpawnedProgram::out() const { return files_.Read("out"); }
std::string SpawnedProgram::err() const { return files_.Read("err"); }

}  // namespace failure_test
