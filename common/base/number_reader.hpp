// Reading a decimal integer the way the programs take one from a file or the keyboard, a
// character at a time: an optional sign first, then digits. Any other character, no digit at
// all, or a value out of the caller's range makes the word no number.
#pragma once

namespace dos {

class NumberReader {
 public:
  // Values from `least` to `most` are taken.
  constexpr NumberReader(long least, long most) : least_(least), most_(most) {}

  void Take(char c) {
    if (!started_) {
      started_ = true;
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        return;
      }
    }
    if (c < '0' || c > '9') {
      valid_ = false;
      return;
    }
    digits_ = true;
    // Counted negative, so that the most negative value fits.
    if (__builtin_mul_overflow(negated_, 10L, &negated_) ||
        __builtin_sub_overflow(negated_, static_cast<long>(c - '0'), &negated_))
      valid_ = false;
  }

  bool valid() const {
    if (!valid_ || !digits_) return false;
    return negative_ ? negated_ >= least_ : negated_ != kLowest && -negated_ <= most_;
  }
  long value() const { return negative_ ? negated_ : -negated_; }

 private:
  static constexpr long kLowest = -__LONG_MAX__ - 1;
  long least_, most_;
  long negated_ = 0;
  bool started_ = false, negative_ = false, digits_ = false, valid_ = true;
};

}  // namespace dos
