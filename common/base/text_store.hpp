// Bytes kept for the rest of a run in chunks that never move: each piece is copied in once,
// where it then stays, instead of into one growing string that copies all it holds again each
// time it grows. A piece longer than a chunk gets a chunk of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace base {

class TextStore {
 public:
  // A copy of `bytes`, valid as long as the store.
  std::string_view Keep(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (chunks_.empty() || room_ < bytes.size()) {
      const std::size_t size = std::max(kChunk, bytes.size());
      chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));  // never cleared
      next_ = chunks_.back().get();
      room_ = size;
    }
    char* const at = next_;
    std::memcpy(at, bytes.data(), bytes.size());
    next_ += bytes.size();
    room_ -= bytes.size();
    return {at, bytes.size()};
  }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> chunks_;
  char* next_ = nullptr;
  std::size_t room_ = 0;
};

}  // namespace base
