#include "standard_input.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace dos {
namespace {

std::string returned;  // the bytes not taken yet, in input order
std::size_t taken = 0;
LineLeftOpen left_open = LineLeftOpen::kNone;

}  // namespace

void ReturnStandardInput(std::string_view bytes) {
  if (bytes.empty()) return;
  returned = std::string(bytes) + returned.substr(taken);
  taken = 0;
}

std::size_t TakeReturnedStandardInput(char* into, std::size_t size) {
  const std::size_t count = std::min(size, returned.size() - taken);
  std::memcpy(into, returned.data() + taken, count);
  taken += count;
  if (taken == returned.size()) {
    returned.clear();
    taken = 0;
  }
  return count;
}

void LeaveLineOpen(LineLeftOpen open) { left_open = open; }

std::size_t FinishOpenLine(char* bytes, std::size_t size) {
  std::size_t dropped = 0;
  while (dropped < size && left_open != LineLeftOpen::kNone) {
    const char c = bytes[dropped];
    if (left_open == LineLeftOpen::kLfAfterCr) {
      left_open = LineLeftOpen::kNone;
      if (c == '\n') ++dropped;
    } else {
      ++dropped;
      if (c == '\r') left_open = LineLeftOpen::kLfAfterCr;
      if (c == '\n') left_open = LineLeftOpen::kNone;
    }
  }
  if (dropped > 0) std::memmove(bytes, bytes + dropped, size - dropped);
  return size - dropped;
}

}  // namespace dos
