#include "blank_image.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "host/system_calls.hpp"
#include "host/write_all.hpp"
#include "own_image.hpp"
#include "volume/fat_volume.hpp"
#include "volume/mtools_runner.hpp"

namespace floppy {

namespace {

// Every byte of the image written (zeros), none left a hole: each copy onto it then writes
// into blocks the host file system holds already, so a sync of the image has no allocation
// to commit, and a host disk that is nearly full cannot fail a copy half-way through.
bool WriteZeros(int fd, long size) {
  static constexpr char kZeros[65536] = {};
  for (long left = size; left > 0;) {
    const auto chunk = static_cast<std::size_t>(std::min<long>(left, sizeof kZeros));
    if (!host::WriteAll(fd, std::string_view(kZeros, chunk)).complete) return false;
    left -= static_cast<long>(chunk);
  }
  return true;
}

// What mformat made, read back as every drive is: mformat exits 0 after some failed writes
// (its boot sector's among them), so the image counts as made only when it opens as a FAT
// volume of the floppy's size, its boot sector and FATs sound, with nothing on it. "" then;
// otherwise why not.
std::string WhyNotBlank(const std::string& path, const volume::ToolRun& run) {
  volume::FatVolume made(path);
  if (!made.ok()) return made.problem();
  if (made.boot().volume_bytes != static_cast<std::uint64_t>(kFloppyBytes) ||
      made.boot().type != volume::FatType::kFat12)
    return "it holds no 1.44 MB FAT12 file system";
  std::string problem;
  const volume::VolumeListing* listing = made.Listing(problem);
  if (listing == nullptr) return problem;
  if (listing->file_count() != 0) return "it is not empty";
  return run.err.substr(0, run.err.find('\n'));  // a warning of its own
}

}  // namespace

bool MakeBlankImage(const std::string& path, const std::string& label, std::string& problem) {
  const int fd = CreateOwnImage(path);
  if (fd < 0) {
    problem = errno == EEXIST ? "\"" + path +
                                    "\" is there already; floppy new never writes "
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
    if (made) {
      const std::string why = WhyNotBlank(path, run);
      made = why.empty();
      if (!made) problem = "mformat did not make \"" + path + "\" a blank floppy: " + why;
    }
  }
  if (made && host::Fsync(fd) != 0) {
    made = false;
    problem = "cannot write \"" + path + "\" to the disk: " + std::strerror(errno);
  }
  host::Close(fd);
  if (!made) RemoveOwnImage();
  return made;
}

}  // namespace floppy
