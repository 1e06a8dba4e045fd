// Counted strings: a length of 0 to N and that many 8-bit characters, N at most 255.
// Assigning a longer value keeps its first N characters; joining cuts the result at 255.
// Bytes, not characters: nothing here knows about encodings.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace base {

inline constexpr std::size_t kMaxStringLength = 255;

template <std::size_t N>
class ShortString {
  static_assert(N >= 1 && N <= kMaxStringLength, "a counted string holds 1 to 255 characters");

 public:
  static constexpr std::size_t capacity = N;

  constexpr ShortString() = default;
  constexpr ShortString(std::string_view text) { assign(text); }  // NOLINT: cuts like assignment
  constexpr ShortString(const char* text) : ShortString(std::string_view(text)) {}
  template <std::size_t M>
  // NOLINTNEXTLINE
  constexpr ShortString(const ShortString<M>& other) {
    assign(other.view());
  }

  constexpr ShortString& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  constexpr ShortString& operator=(const char* text) { return *this = std::string_view(text); }
  template <std::size_t M>
  constexpr ShortString& operator=(const ShortString<M>& other) {
    assign(other.view());
    return *this;
  }

  constexpr void assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(std::min(text.size(), N));
    std::copy_n(text.data(), length_, bytes_.data());
  }
  constexpr void clear() { length_ = 0; }

  // Appends what still fits; the rest is cut.
  constexpr void append(std::string_view text) {
    const std::size_t room = N - length_;
    const std::size_t take = std::min(room, text.size());
    std::copy_n(text.data(), take, bytes_.data() + length_);
    length_ = static_cast<std::uint8_t>(length_ + take);
  }
  constexpr void push_back(char c) {
    if (length_ < N) bytes_[length_++] = c;
  }
  constexpr void resize(std::size_t length) {
    length = std::min(length, N);
    for (std::size_t i = length_; i < length; ++i) bytes_[i] = ' ';
    length_ = static_cast<std::uint8_t>(length);
  }

  constexpr std::string_view view() const { return {bytes_.data(), length_}; }
  constexpr operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  constexpr std::size_t size() const { return length_; }
  constexpr std::size_t length() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr const char* data() const { return bytes_.data(); }
  constexpr char* data() { return bytes_.data(); }
  // Sets the length after data() was filled directly (at most N).
  constexpr void set_length(std::size_t length) {
    length_ = static_cast<std::uint8_t>(std::min(length, N));
  }

  // 1-based, as positions are counted: at(1) is the first character, 0 past the end.
  constexpr char at(std::size_t position) const {
    return position >= 1 && position <= length_ ? bytes_[position - 1] : '\0';
  }
  constexpr char operator[](std::size_t index) const { return bytes_[index]; }
  constexpr char& operator[](std::size_t index) { return bytes_[index]; }

  friend constexpr bool operator==(const ShortString& a, const ShortString& b) {
    return a.view() == b.view();
  }
  friend constexpr bool operator==(const ShortString& a, std::string_view b) {
    return a.view() == b;
  }

 private:
  std::array<char, N> bytes_{};
  std::uint8_t length_ = 0;
};

using String255 = ShortString<255>;

// Joining counted strings gives at most 255 characters.
inline String255 Join(std::string_view a, std::string_view b) {
  String255 result(a);
  result.append(b);
  return result;
}
inline String255 Join(std::string_view a, std::string_view b, std::string_view c) {
  String255 result = Join(a, b);
  result.append(c);
  return result;
}

}  // namespace base
