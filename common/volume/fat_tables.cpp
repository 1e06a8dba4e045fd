#include "volume/fat_tables.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "host/interrupted_call.hpp"
#include "host/system_calls.hpp"

namespace volume {
namespace {

constexpr std::size_t kChunk = 16 * 1024;

// Reads `size` bytes at `offset` whole; false (errno set, or 0 for the end of the file) if not.
bool ReadAt(int fd, std::uint64_t offset, unsigned char* into, std::size_t size) {
  while (size > 0) {
    const ssize_t got = host::RetryInterrupted(
        [&] { return host::Pread(fd, into, size, static_cast<off_t>(offset)); });
    if (got <= 0) {
      if (got == 0) errno = 0;
      return false;
    }
    into += got;
    offset += static_cast<std::uint64_t>(got);
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

std::string Unreadable() {
  return std::string("its FAT cannot be read: ") +
         (errno != 0 ? std::strerror(errno) : "the file ends inside it");
}

// Entry 0 of a FAT holds the media byte, its other bits all set. On FAT12 entry 1 begins in
// the upper half of the second byte: any end mark may stand there.
bool BeginsAsAFat(const unsigned char* fat, const BootSector& boot) {
  if (fat[0] != boot.media) return false;
  if (boot.type == FatType::kFat12) return (fat[1] & 0x0F) == 0x0F;
  return fat[1] == 0xFF && (boot.type != FatType::kFat32 || fat[2] == 0xFF);
}

}  // namespace

std::string FatTablesProblem(int fd, const BootSector& boot) {
  const std::uint64_t compared = std::min(boot.fat_bytes, kFatBytesCompared);
  const std::uint32_t copies = boot.mirrored ? boot.fat_count : 1;
  std::vector<unsigned char> first(kChunk), other(kChunk);
  for (std::uint64_t at = 0; at < compared; at += kChunk) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, compared - at));
    if (!ReadAt(fd, boot.fat_offset + at, first.data(), size)) return Unreadable();
    if (at == 0 && !BeginsAsAFat(first.data(), boot))
      return "its first FAT does not begin with the media byte of its boot sector";
    for (std::uint32_t copy = 1; copy < copies; ++copy) {
      if (!ReadAt(fd, boot.fat_offset + copy * boot.fat_bytes + at, other.data(), size))
        return Unreadable();
      if (std::memcmp(first.data(), other.data(), size) != 0)
        return "copy " + std::to_string(copy + 1) + " of its FAT differs from the first";
    }
  }
  return "";
}

}  // namespace volume
