// Reading a decimal integer the way the programs take one from a file or the keyboard: an
// optional sign first, then digits. Any other character, no digit at all, or a value out of
// the caller's range makes the word no number. One reader (std::from_chars) for all of them.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace base {

// The value of `word` (an optional '+' or '-', then digits and nothing else) where it lies
// from `least` to `most`.
inline std::optional<long> DecimalValue(std::string_view word, long least, long most) {
  if (!word.empty() && word.front() == '+') {
    word.remove_prefix(1);
    if (!word.empty() && word.front() == '-') return std::nullopt;  // one sign at the most
  }
  long value = 0;
  const char* end = word.data() + word.size();
  const auto [stop, error] = std::from_chars(word.data(), end, value);
  if (error != std::errc{} || stop != end || value < least || value > most) return std::nullopt;
  return value;
}

// The same, a character at a time, for a word read through a buffer. Leading zeros are
// counted, not kept, so that a word of any length is read whole.
class NumberReader {
 public:
  // Values from `least` to `most` are taken.
  constexpr NumberReader(long least, long most) : least_(least), most_(most) {}

  void Take(char c) {
    const bool first = !started_;
    started_ = true;
    if (first && (c == '+' || c == '-')) {
      word_[length_++] = c;
      return;
    }
    if (c < '0' || c > '9')
      not_digits_ = true;
    else
      digits_ = true;
    const bool nothing_significant = length_ == 0 || (length_ == 1 && !first && IsSign(word_[0]));
    if (c == '0' && nothing_significant) {
      zeros_ = true;
      return;
    }
    if (length_ == sizeof word_) {
      too_long_ = true;  // more significant digits than any long has
      return;
    }
    word_[length_++] = c;
  }

  bool valid() const { return Value().has_value(); }
  long value() const { return Value().value_or(0); }
  // A number as written (one sign at the most, then digits) whose value is out of the range.
  bool out_of_range() const { return digits_ && !not_digits_ && !valid(); }

 private:
  static constexpr bool IsSign(char c) { return c == '+' || c == '-'; }

  std::optional<long> Value() const {
    if (too_long_) return std::nullopt;
    const std::string_view word(word_, length_);
    const bool only_zeros = zeros_ && (word.empty() || (word.size() == 1 && IsSign(word[0])));
    return DecimalValue(only_zeros ? std::string_view("0") : word, least_, most_);
  }

  long least_, most_;
  char word_[24] = {};
  unsigned length_ = 0;
  bool started_ = false, zeros_ = false, too_long_ = false;
  bool digits_ = false, not_digits_ = false;  // of what follows the sign
};

}  // namespace base
