// A program started on its own (a new session, no terminal) and watched while it runs: which
// system call it sleeps in, whether a signal ends it. For the tests of waits that a signal must
// end, where the runner's run-to-the-end would wait with the program.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program_runner.hpp"

namespace failure_test {

class SpawnedProgram {
 public:
  // `stdin_fd` -1: /dev/null. Standard output and error go to files of the object's own.
  SpawnedProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& cwd,
                 const std::map<std::string, std::string>& env = {}, int stdin_fd = -1);
  ~SpawnedProgram();  // a program still running is killed
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;

  // Waits until the program sleeps in system call `number` (SYS_openat, ...): false when it
  // ended first.
  bool WaitUntilAsleepIn(long number);
  // Sends `signal_number` and watches: true when the program ends; false when it took the
  // signal and went back to sleep in system call `number` (it is then killed).
  bool EndsAt(int signal_number, long number);
  // Waits for the end of a program that is not asleep in a wait.
  void WaitForEnd();
  // Waits until the program has stopped (SIGSTOP): false when it ended first.
  bool WaitUntilStopped();
  // Lets a stopped program go on (SIGCONT).
  void Continue();

  int exit_code() const;  // -1 when a signal ended it
  int signal() const;     // the signal that ended it, 0 for an exit
  std::string out() const;
  std::string err() const;

 private:
  bool Reap(bool block);
  testing_support::TempDir files_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

// True when /proc shows which system call a process sleeps in (it is the tests' only view).
bool CanWatchSystemCalls();

}  // namespace failure_test
