// The fuzz targets read their input through the real text-file layer, so each input is put in
// a file of the target's own first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzing {

// Writes `bytes` to this process's scratch file and returns its name.
const std::string& ScratchFile(std::string_view bytes);
// Removes the scratch file and its directory (the file may stay open), so that a run leaves
// nothing behind whichever way the fuzzer ends.
void RemoveScratch();

// A filler of `size` bytes that ends in CR LF, so that the data after it starts a line at a
// chosen distance from the reader's buffer boundary.
std::string Filler(std::size_t size);

inline constexpr std::size_t kReaderBuffer = 64 * 1024;

}  // namespace fuzzing
