// Whether a volume's file allocation tables can be trusted: a write through mtools follows the
// first FAT and copies it over the others, so a damaged first FAT would spread to every copy
// and lose the files on the disk. Read at every open of a volume, so bounded: the whole FAT of
// a FAT12 or FAT16 volume (at most 128 KiB a copy; 9 sectors on a 1.44 MB floppy), the first
// 128 KiB of each copy on FAT32.
#pragma once

#include <cstdint>
#include <string>

#include "volume/boot_sector.hpp"

namespace volume {

inline constexpr std::uint64_t kFatBytesCompared = 128 * 1024;

// "" when the FATs of the volume open as `fd`, laid out as `boot` says, agree and begin as a
// FAT begins (the media byte of the boot record); otherwise why not, for a message.
std::string FatTablesProblem(int fd, const BootSector& boot);

}  // namespace volume
