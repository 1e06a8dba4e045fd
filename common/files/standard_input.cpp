#include "standard_input.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace dos {
namespace {

// Standard input's bytes read ahead of a line and handed back, and what a line read from the
// keyboard left open: one of each for the process, as its standard input is one.
struct HandBack {
  std::string returned;  // the bytes not taken yet, in input order
  std::size_t taken = 0;
  LineLeftOpen left_open = LineLeftOpen::kNone;
};

HandBack& TheHandBack() {
  static HandBack hand_back;
  return hand_back;
}

}  // namespace

void ReturnStandardInput(std::string_view bytes) {
  if (bytes.empty()) return;
  HandBack& back = TheHandBack();
  back.returned = std::string(bytes) + back.returned.substr(back.taken);
  back.taken = 0;
}

std::size_t TakeReturnedStandardInput(char* into, std::size_t size) {
  HandBack& back = TheHandBack();
  const std::size_t count = std::min(size, back.returned.size() - back.taken);
  std::memcpy(into, back.returned.data() + back.taken, count);
  back.taken += count;
  if (back.taken == back.returned.size()) {
    back.returned.clear();
    back.taken = 0;
  }
  return count;
}

void LeaveLineOpen(LineLeftOpen open) { TheHandBack().left_open = open; }

std::size_t FinishOpenLine(char* bytes, std::size_t size) {
  LineLeftOpen& left_open = TheHandBack().left_open;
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
