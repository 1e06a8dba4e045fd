/*
 * Compares the device and inode of a path with those of "."; an empty path counts as ".", and a
 * failed Stat answers false.
 */
#include "names/working_directory.hpp"
#include "host/system_calls.hpp"

#include <sys/stat.h>

#include <string>

namespace names {

bool IsWorkingDirectory(std::string_view host_path) {
  struct stat here {
  }, there{};
  if (host::Stat(".", &here) != 0) return false;
  const std::string path(host_path.empty() ? std::string_view(".") : host_path);
  if (host::Stat(path.c_str(), &there) != 0) return false;
  return here.st_dev == there.st_dev && here.st_ino == there.st_ino;
}

}  // namespace names
