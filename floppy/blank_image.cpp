#include "blank_image.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "mtools_runner.hpp"
#include "system_calls.hpp"
#include "write_all.hpp"

namespace floppy {

namespace {

// Every byte of the image written (zeros), none left a hole: each copy onto it then writes
// into blocks the host file system holds already, so a sync of the image has no allocation
// to commit, and a host disk that is nearly full cannot fail a copy half-way through.
bool WriteZeros(int fd, long size) {
  static constexpr char kZeros[65536] = {};
  for (long left = size; left > 0;) {
    const auto chunk = static_cast<std::size_t>(std::min<long>(left, sizeof kZeros));
    if (!dos::WriteAll(fd, std::string_view(kZeros, chunk)).complete) return false;
    left -= static_cast<long>(chunk);
  }
  return true;
}

}  // namespace

bool MakeBlankImage(const std::string& path, const std::string& label, std::string& problem) {
  const int fd = host::Open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    problem = errno == EEXIST ? "\"" + path + "\" is there already; floppy new never writes "
                                              "over a file (floppy insert puts an image in)"
                              : "cannot make \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  bool made = WriteZeros(fd, kFloppyBytes);
  if (!made) problem = "cannot make \"" + path + "\" 1.44 MB: " + std::strerror(errno);
  if (made) {
    const volume::ToolRun run =
        label.empty() ? volume::RunTool("mformat", fd, {"-f", "1440", "--", "::"})
                      : volume::RunTool("mformat", fd, {"-f", "1440", "-v", label, "--", "::"});
    made = run.ok();
    if (!made) problem = "cannot format \"" + path + "\": " + run.Problem("mformat");
  }
  if (made && host::Fsync(fd) != 0) {
    made = false;
    problem = "cannot write \"" + path + "\" to the disk: " + std::strerror(errno);
  }
  host::Close(fd);
  if (!made) host::Unlink(path.c_str());
  return made;
}

}  // namespace floppy
