#include "console/terminal_replies.hpp"

#include <cstddef>

namespace console {
namespace {

// "ESC [ ? 69 ; Ps $ y": nine bytes.
constexpr std::size_t kModeReportLength = 9;
// Longer than any answer: a key sequence, or bytes that only began like an answer.
constexpr std::size_t kLongestAnswer = 16;

bool IsFinalByte(char byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

void ReplyReader::Take(char byte) {
  if (done_) return;
  if (sequence_.empty() && byte != '\x1b') {
    keys_ += byte;
    return;
  }
  sequence_ += byte;
  const std::size_t size = sequence_.size();
  if ((size == 2 && byte != '[') || (size == 3 && byte != '?')) {
    keys_ += sequence_;
    sequence_.clear();
  } else if (size > 3 && IsFinalByte(byte)) {
    if (byte == 'c') {
      done_ = true;
    } else if (byte == 'y' && size == kModeReportLength && sequence_.compare(3, 3, "69;") == 0) {
      margins_ = sequence_[6] >= '1' && sequence_[6] <= '3';
    }
    sequence_.clear();
  } else if (size > kLongestAnswer) {
    keys_ += sequence_;
    sequence_.clear();
  }
}

}  // namespace console
