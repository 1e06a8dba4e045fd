// A file a program makes for itself and takes away again before it ends ("usef.txt"): while
// a ScratchFile lives, every stop (the error stop, Ctrl-Break, SIGTERM, SIGHUP) removes it,
// so that a failed or stopped run leaves none behind.
#pragma once

#include <limits.h>

#include <csignal>
#include <string_view>

namespace names {

struct Names;

class ScratchFile {
 public:
  ScratchFile(Names& names, std::string_view dos_name);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // For the stop hook: async-signal-safe.
  void RemoveForStop() noexcept;

 private:
  char host_path_[PATH_MAX] = {};
  volatile std::sig_atomic_t armed_ = 0;
};

}  // namespace names
