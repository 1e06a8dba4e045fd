// The destination directory held while a copy's name is looked up and given, so that two
// interpreters copying names that differ only in letter case (BIGGAME.ZIP, biggame.zip) onto
// one directory at once leave one file, as one copy after the other does: the second finds the
// first's entry and replaces it. The lock (flock on the directory) is held for those few calls
// only. A program's run holds its working directory with the same lock for its whole run
// (directory_lock.hpp): a lock held longer than any naming is such a run, never another copy,
// and the copy is then named without it, as on a file system that has no locks.
#pragma once

#include <functional>
#include <string>

namespace command {

class NamingLock {
 public:
  // `directory`: the destination directory's host path. `between_tries` runs while the lock
  // is held by another: it may stop the program (a Ctrl-C meanwhile).
  NamingLock(const std::string& directory, const std::function<void()>& between_tries);
  ~NamingLock();
  NamingLock(const NamingLock&) = delete;
  NamingLock& operator=(const NamingLock&) = delete;

  // Lets the lock go; the directory stays open.
  void Release();
  // The directory, open for reading (for its sync), or -1 where it could not be opened.
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace command
