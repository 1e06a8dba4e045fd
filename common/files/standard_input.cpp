/*
 * Bytes handed back wait in returned_, where taken_ marks how far they have been read again;
 * left_open_ carries an unfinished line end from one block to the next.
 */
#include "standard_input.hpp"

#include <algorithm>
#include <cstring>

namespace dos {

void StandardInput::ReturnStandardInput(std::string_view bytes) {
  if (bytes.empty()) return;
  // Goes ahead of what is still untaken: "ab" returned before "cd" reads "abcd".
  returned_ = std::string(bytes) + returned_.substr(taken_);
  taken_ = 0;
}

std::size_t StandardInput::TakeReturnedStandardInput(char* into, std::size_t size) {
  const std::size_t count = std::min(size, returned_.size() - taken_);
  std::memcpy(into, returned_.data() + taken_, count);
  taken_ += count;
  if (taken_ == returned_.size()) {
    returned_.clear();
    taken_ = 0;
  }
  return count;
}

std::size_t StandardInput::FinishOpenLine(char* bytes, std::size_t size) {
  std::size_t dropped = 0;
  while (dropped < size && left_open_ != LineLeftOpen::kNone) {
    const char c = bytes[dropped];
    // Only one LF belongs to the CR: "\n\nx" keeps "\nx", and "x" stays whole.
    if (left_open_ == LineLeftOpen::kLfAfterCr) {
      left_open_ = LineLeftOpen::kNone;
      if (c == '\n') ++dropped;
    } else {
      ++dropped;
      if (c == '\r') left_open_ = LineLeftOpen::kLfAfterCr;
      if (c == '\n') left_open_ = LineLeftOpen::kNone;
    }
  }
  if (dropped > 0) std::memmove(bytes, bytes + dropped, size - dropped);
  return size - dropped;
}

}  // namespace dos
