#include "naming_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>

#include <cerrno>

#include "host/system_calls.hpp"

namespace command {
namespace {

// A naming takes microseconds: 3 seconds of tries outlast any other copy's.
constexpr int kTries = 300;
constexpr long kPauseNanoseconds = 10'000'000;

}  // namespace

NamingLock::NamingLock(const std::string& directory, const std::function<void()>& between_tries) {
  fd_ = host::Open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    // Held, or a file system without locks: either way the naming goes on.
    if (host::Flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
    between_tries();
    timespec pause{0, kPauseNanoseconds};
    while (host::Nanosleep(&pause, &pause) != 0 && errno == EINTR) between_tries();
  }
}

void NamingLock::Release() {
  if (fd_ >= 0) host::Flock(fd_, LOCK_UN);
}

NamingLock::~NamingLock() {
  if (fd_ >= 0) host::Close(fd_);  // and the lock with it
}

}  // namespace command
