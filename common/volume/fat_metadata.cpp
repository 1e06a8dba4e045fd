#include "fat_metadata.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "interrupted_call.hpp"
#include "system_calls.hpp"
#include "write_all.hpp"

namespace volume {
namespace {

bool ReadAt(int fd, std::uint64_t offset, std::vector<unsigned char>& into) {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t got = dos::RetryInterrupted([&] {
      return host::Pread(fd, into.data() + done, into.size() - done,
                         static_cast<off_t>(offset + done));
    });
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

bool FatMetadata::Take(const FatVolume& volume) {
  bytes_.clear();
  const BootSector& boot = volume.boot();
  if (!volume.ok() || boot.type == FatType::kFat32) return false;
  offset_ = boot.fat_offset;
  const std::uint64_t size = boot.root_offset + std::uint64_t{boot.root_entries} * 32 - offset_;
  if (size > kMostKept) return false;  // a parameter block that claims more than FAT16 needs
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  if (!ReadAt(volume.fd(), offset_, bytes)) return false;
  bytes_ = std::move(bytes);
  return true;
}

bool FatMetadata::PutBack(const FatVolume& volume) const {
  if (bytes_.empty()) return true;
  std::vector<unsigned char> now(bytes_.size());
  if (ReadAt(volume.fd(), offset_, now) && now == bytes_) return true;
  // The volume was opened for reading only; its own file is opened again for the write.
  const std::string self = "/proc/self/fd/" + std::to_string(volume.fd());
  const int fd = dos::RetryInterrupted(
      [&] { return host::Open(self.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) return false;
  const bool put =
      host::Lseek(fd, static_cast<off_t>(offset_), SEEK_SET) == static_cast<off_t>(offset_) &&
      dos::WriteAll(fd, std::string_view(reinterpret_cast<const char*>(bytes_.data()),
                                         bytes_.size()))
          .complete &&
      dos::RetryInterrupted([&] { return host::Fdatasync(fd); }) == 0;
  const int error = errno;
  host::Close(fd);
  errno = error;
  return put;
}

}  // namespace volume
