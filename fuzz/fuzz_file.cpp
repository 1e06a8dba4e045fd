/*
 * Puts each input in one per-process file under /tmp, truncated and refilled on every call.
 */
#include "fuzz_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

namespace {
const std::string& ScratchDirectory() {
  static const std::string dir = "/tmp/fuzz-" + std::to_string(::getpid());
  return dir;
}
}  // namespace

void RemoveScratch() {
  ::unlink((ScratchDirectory() + "/input.txt").c_str());
  ::rmdir(ScratchDirectory().c_str());
}

const std::string& ScratchFile(std::string_view bytes) {
  static const std::string name = ScratchDirectory() + "/input.txt";
  ::mkdir(ScratchDirectory().c_str(), 0700);
  // A directory left from an earlier call makes mkdir fail harmlessly; a missing one shows here as
  // a failed open.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  // write may take fewer bytes than asked, so go on from `done`.
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) std::abort();
    done += static_cast<std::size_t>(put);
  }
  ::close(fd);
  return name;
}

std::string Filler(std::size_t size) {
  // Too short for CR LF: 1 gives a lone LF, 0 nothing; 5 would give "xxx" and CR LF.
  if (size < 2) return std::string(size, '\n');
  std::string text(size - 2, 'x');
  text += "\r\n";
  return text;
}

}  // namespace fuzzing
