#include "copy_off.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "interrupted_call.hpp"
#include "system_calls.hpp"

namespace volume {
namespace {

// A file without a name in the temporary directory; where that file system has no such files,
// a named one, unnamed at once.
int OpenStagingFile(const std::string& directory) {
  int fd = dos::RetryInterrupted(
      [&] { return host::Open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
  if (fd >= 0) return fd;
  std::string temporary = directory + "/.fatcopy.XXXXXX";
  fd = host::Mkostemp(temporary.data(), O_CLOEXEC);
  if (fd >= 0) host::Unlink(temporary.c_str());
  return fd;
}

}  // namespace

CopiedOff CopyOff(const FatVolume& volume, std::string_view on_volume, bool keep_time) {
  CopiedOff copied;
  const char* tmp = host::Getenv("TMPDIR");
  copied.staging_directory = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  const int fd = OpenStagingFile(copied.staging_directory);
  if (fd < 0) {
    copied.failure = CopiedOff::Failure::kStaging;
    copied.error = errno;
    return copied;
  }
  copied.run = keep_time
                   ? volume.Run("mcopy", {"-m", "-n", "-D", "o", "--", on_volume, kHostFileName}, fd)
                   : volume.Run("mcopy", {"-n", "-D", "o", "--", on_volume, kHostFileName}, fd);
  if (!copied.run.ok() || host::Lseek(fd, 0, SEEK_SET) != 0) {
    copied.failure = copied.run.ok() ? CopiedOff::Failure::kRewind : CopiedOff::Failure::kTool;
    copied.error = errno;
    host::Close(fd);
    return copied;
  }
  copied.fd = fd;
  return copied;
}

}  // namespace volume
