// Whole reads at an offset of a volume's image or device, for the in-process reader of a FAT
// volume: a read that ends early (the file is shorter than its file system) is a failure.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace volume {

// Reads all of `into` from `offset` of `fd`; false, errno set (EIO where the file ended), when
// it could not.
bool ReadWhole(int fd, std::uint64_t offset, std::span<unsigned char> into);

// "it cannot be read at byte N: <the system's reason>" (`what` for "it"), for a message.
std::string UnreadableAt(std::uint64_t offset, std::string_view what = "it");

}  // namespace volume
