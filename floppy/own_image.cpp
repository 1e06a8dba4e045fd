#include "own_image.hpp"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "host/system_calls.hpp"
#include "run/stop.hpp"
#include "run/stops_held.hpp"

namespace floppy {
namespace {

// The image being made. Its stop hook runs from SIGTERM's and SIGHUP's handler, which can
// reach nothing a caller holds: so this one value stands at file scope.
struct OwnImage {
  char path[PATH_MAX];
  volatile std::sig_atomic_t armed;
  bool hook_added;
};
OwnImage own = {{}, 0, false};

void RemoveAtStop() {
  if (own.armed) host::Unlink(own.path);
  own.armed = 0;
}

}  // namespace

int CreateOwnImage(const std::string& path) {
  if (path.size() >= sizeof own.path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  if (!own.hook_added) {
    run::AddStopHook(RemoveAtStop);
    own.hook_added = true;
  }
  std::memcpy(own.path, path.c_str(), path.size() + 1);
  const run::StopsHeld held;
  const int fd = host::Open(own.path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd >= 0) own.armed = 1;
  return fd;
}

void KeepOwnImage() { own.armed = 0; }

bool RemoveOwnImage() {
  const run::StopsHeld held;
  if (!own.armed) return true;
  own.armed = 0;
  return host::Unlink(own.path) == 0;
}

}  // namespace floppy
