/*
 * Copies a file off a FAT volume by running mcopy with a nameless staging file as its descriptor,
 * and hands that file on only if it looks complete. CopyOff opens the staging file, runs the tool,
 * measures the result against the listed size and rewinds it. The outcome is kept as a Failure
 * plus the data that explains it, which CopiedOff::Problem later puts into words. On success the
 * caller gets the open descriptor and must close it.
 */
#include "volume/copy_off.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/interrupted_call.hpp"
#include "host/system_calls.hpp"

namespace volume {
namespace {

// A file without a name in the temporary directory; where that file system has no such files,
// a named one, unnamed at once.
int OpenStagingFile(const std::string& directory) {
  int fd = host::RetryInterrupted(
      [&] { return host::Open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
  if (fd >= 0) return fd;
  std::string temporary = directory + "/.fatcopy.XXXXXX";
  // Mkostemp writes the name it chose over the X's in `temporary`, so the Unlink below removes
  // that very file. The data remains reachable through the descriptor until it is closed.
  fd = host::Mkostemp(temporary.data(), O_CLOEXEC);
  if (fd >= 0) host::Unlink(temporary.c_str());
  return fd;
}

// mcopy's words, for a line: its first line, where it tells what the system said.
std::string FirstWords(const std::string& err) {
  std::string words = err.substr(0, err.find('\n'));
  while (!words.empty() && (words.back() == ' ' || words.back() == '\r')) words.pop_back();
  return words;
}

}  // namespace

std::string CopiedOff::Problem(std::uint64_t listed_size) const {
  switch (failure) {
    case Failure::kNone: return "";
    case Failure::kStaging:
      return "the copy cannot be staged in " + staging_directory + ": " + std::strerror(error);
    case Failure::kTool:
      // kTool covers two cases: mcopy failed, or it succeeded but wrote to its error output.
      return run.ok() ? "mcopy warned while it copied the file off the disk: " + FirstWords(run.err)
                      : run.Problem("mcopy");
    case Failure::kShort: {
      std::string why = "the copy off the disk was cut short in " + staging_directory + ": " +
                        std::to_string(staged) + " of " + std::to_string(listed_size) + " bytes";
      if (!run.err.empty()) why += " (" + FirstWords(run.err) + ")";
      return why;
    }
    case Failure::kRewind: return std::strerror(error);
  }
  return "";
}

CopiedOff CopyOff(const FatVolume& volume, std::string_view on_volume, std::uint64_t listed_size,
                  bool keep_time) {
  CopiedOff copied;
  const char* tmp = host::Getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  copied.staging_directory = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  const int fd = OpenStagingFile(copied.staging_directory);
  if (fd < 0) {
    copied.failure = CopiedOff::Failure::kStaging;
    copied.error = errno;
    return copied;
  }
  // The two calls differ only in -m, which makes mcopy keep the file's modification time.
  copied.run =
      keep_time ? volume.Run("mcopy", {"-m", "-n", "-D", "o", "--", on_volume, kHostFileName}, fd)
                : volume.Run("mcopy", {"-n", "-D", "o", "--", on_volume, kHostFileName}, fd);
  struct stat st {};
  const bool measured = host::Fstat(fd, &st) == 0;
  copied.staged = measured ? static_cast<std::uint64_t>(st.st_size) : 0;
  // The order decides what is reported. A failed run comes first; a wrong size comes before a mere
  // warning, so 1,000 of 1,440 bytes is told as a short copy, with mcopy's words added in
  // brackets.
  if (!copied.run.ok())
    copied.failure = CopiedOff::Failure::kTool;
  else if (!measured || copied.staged != listed_size)
    copied.failure = CopiedOff::Failure::kShort;
  else if (!copied.run.err.empty())
    copied.failure = CopiedOff::Failure::kTool;
  else if (host::Lseek(fd, 0, SEEK_SET) != 0)
    copied.failure = CopiedOff::Failure::kRewind;
  if (copied.failure != CopiedOff::Failure::kNone) {
    // Saved before Close, which may change errno. Problem uses it only for kStaging and kRewind.
    copied.error = errno;
    host::Close(fd);
    return copied;
  }
  copied.fd = fd;
  return copied;
}

}  // namespace volume
