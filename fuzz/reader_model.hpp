// A byte-at-a-time model of the text reader, the reference the buffered reader is held to:
// CR LF, a lone CR and a lone LF end a line; a Ctrl-Z ends the file and stays where it is;
// a line keeps its first 255 bytes; a number is an optional sign and decimal digits.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace fuzzing {

class ReaderModel {
 public:
  explicit ReaderModel(std::string_view bytes) : bytes_(bytes) {}

  std::string ReadLine() {
    Settle();
    std::string line;
    while (at_ < bytes_.size()) {
      const char c = bytes_[at_];
      if (c == '\x1A') return line;
      ++at_;
      if (c == '\r') {
        pending_lf_ = true;
        return line;
      }
      if (c == '\n') return line;
      if (line.size() < 255) line += c;
    }
    return line;
  }

  bool Eof() {
    Settle();
    return at_ == bytes_.size() || bytes_[at_] == '\x1A';
  }

  // False for a word that is no number (the reader stops the program there); `too_large`,
  // where given, tells a number as written that is too large for a long (0 in `value`).
  bool ReadNumber(long* value, bool* too_large = nullptr) {
    Settle();
    while (at_ < bytes_.size() &&
           std::string_view(" \t\r\n").find(bytes_[at_]) != std::string_view::npos)
      ++at_;
    *value = 0;
    if (at_ == bytes_.size() || bytes_[at_] == '\x1A') return true;
    std::string word;
    while (at_ < bytes_.size() &&
           std::string_view(" \t\r\n\x1A").find(bytes_[at_]) == std::string_view::npos)
      word += bytes_[at_++];
    std::size_t i = 0;
    const bool negative = word[0] == '-';
    if (word[0] == '+' || word[0] == '-') i = 1;
    if (i == word.size()) return false;
    unsigned long long magnitude = 0;
    const unsigned long long limit =
        negative ? static_cast<unsigned long long>(std::numeric_limits<long>::max()) + 1
                 : static_cast<unsigned long long>(std::numeric_limits<long>::max());
    bool overflow = false;
    for (; i < word.size(); ++i) {
      if (word[i] < '0' || word[i] > '9') return false;
      const unsigned digit = static_cast<unsigned>(word[i] - '0');
      if (magnitude > (limit - digit) / 10) overflow = true;
      if (!overflow) magnitude = magnitude * 10 + digit;
    }
    if (overflow) {
      if (too_large != nullptr) *too_large = true;
      return false;
    }
    *value = negative ? static_cast<long>(0 - magnitude) : static_cast<long>(magnitude);
    return true;
  }

  // Lines until one that, upper-cased, equals `upper_name`: true when one was read.
  bool SkipPastFoldedLine(const std::string& upper_name) {
    while (!Eof()) {
      std::string line = ReadLine();
      for (char& c : line)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (line == upper_name) return true;
    }
    return false;
  }

  // Lines until one whose first bytes, upper-cased, equal `upper_prefix`: true with that line
  // left to be read.
  bool SkipToFoldedPrefix(const std::string& upper_prefix) {
    while (!Eof()) {
      const ReaderModel before = *this;
      std::string line = ReadLine();
      for (char& c : line)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (line.compare(0, upper_prefix.size(), upper_prefix) == 0 &&
          line.size() >= upper_prefix.size()) {
        *this = before;
        return true;
      }
    }
    return false;
  }

  // How far the reads have come: the bytes before this offset have been taken.
  std::size_t Offset() const { return at_; }

  // Nothing but a Ctrl-Z or the end is left (without consuming anything).
  bool AtEnd() const {
    std::size_t at = at_;
    if (pending_lf_ && at < bytes_.size() && bytes_[at] == '\n') ++at;
    return at == bytes_.size() || bytes_[at] == '\x1A';
  }

 private:
  void Settle() {
    if (pending_lf_ && at_ < bytes_.size() && bytes_[at_] == '\n') ++at_;
    pending_lf_ = false;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool pending_lf_ = false;
};

}  // namespace fuzzing
