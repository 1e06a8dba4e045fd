// What the one-pass floors share, each piece as lean as the work allows:
//   - a file read in 64 KiB reads, its lines taken where they lie in the buffer (a line keeps
//     its first 255 bytes); only the head of a line cut by a read's end is moved, once;
//   - a set of texts with the letters folded: each byte of a looked-up text folded once, into
//     a small buffer that the hash and the compare then share; the table holds each text's
//     hash beside its number, so a probe that misses reads nothing else;
//   - bytes kept in large chunks that never move;
//   - output written in 256 KiB blocks under a temporary name that then takes the output's
//     place, as the programs write theirs.
// Plain and direct, as a one-pass program written for these files alone would be.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace floor_pass {

constexpr std::size_t kLongest = 255;  // what a line keeps

inline char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Folds `text` (at most kLongest bytes) into `out`, and returns the hash of what it made.
inline std::uint32_t FoldAndHash(std::string_view text, char* out) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = Fold(text[i]);
    out[i] = c;
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return hash ^ (hash >> 15);
}

// Bytes kept where they were put until the end: chunks, never moved or copied again.
class Store {
 public:
  const char* Keep(std::string_view bytes) {
    if (chunks_.empty() || used_ + bytes.size() > kChunk) {
      chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunk));
      used_ = 0;
    }
    char* at = chunks_.back().get() + used_;
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    used_ += bytes.size();
    return at;
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t used_ = 0;
};

// Texts compared with letters folded, numbered from 0 in the order they were added.
class FoldedSet {
 public:
  std::size_t Add(std::string_view text) {
    if (2 * (texts_.size() + 1) > slots_.size()) Grow();
    char folded[kLongest];
    const std::uint32_t hash = FoldAndHash(text, folded);
    Slot& slot = SlotOf({folded, text.size()}, hash);
    if (slot.number == 0) {
      texts_.push_back({store_.Keep({folded, text.size()}), text.size()});
      slot = {hash, static_cast<std::uint32_t>(texts_.size())};
    }
    return slot.number - 1;
  }
  // The number of `text`, or -1.
  long Find(std::string_view text) const {
    if (texts_.empty()) return -1;
    char folded[kLongest];
    const std::uint32_t hash = FoldAndHash(text, folded);
    return static_cast<long>(
               const_cast<FoldedSet*>(this)->SlotOf({folded, text.size()}, hash).number) -
           1;
  }
  std::size_t size() const { return texts_.size(); }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t number = 0;  // + 1; 0 free
  };
  Slot& SlotOf(std::string_view folded, std::uint32_t hash) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
      Slot& slot = slots_[s];
      if (slot.number == 0) return slot;
      if (slot.hash == hash && texts_[slot.number - 1] == folded) return slot;
    }
  }
  void Grow() {
    std::vector<Slot> old(slots_.empty() ? 64 : 2 * slots_.size());
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.number == 0) continue;
      std::size_t s = slot.hash & mask;
      while (slots_[s].number != 0) s = (s + 1) & mask;
      slots_[s] = slot;
    }
  }
  Store store_;
  std::vector<std::string_view> texts_;  // folded, in store_
  std::vector<Slot> slots_;
};

// Calls `take(line)` for each line of the file at `path`, read 64 KiB at a time, until it
// returns false; false when the file cannot be opened or read. Lines end at LF, a CR before
// it dropped: the benchmarks' files have CR LF line ends.
template <typename Take>
bool ForEachLine(const char* path, Take take) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  constexpr std::size_t kRead = 64 * 1024;
  // The head of a line that a read cut goes just before the next read's bytes.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kLongest + 1 + kRead);
  char* const window = buffer.get() + kLongest + 1;
  std::size_t head = 0;
  bool skipping = false;  // the rest of a line longer than kLongest
  auto give = [&](const char* p, std::size_t length) {
    if (length > 0 && p[length - 1] == '\r') --length;
    return take(std::string_view(p, length < kLongest ? length : kLongest));
  };
  ssize_t got = 0;
  bool going = true;
  while (going && (got = ::read(fd, window, kRead)) > 0) {
    const char* p = window - head;
    const char* const end = window + got;
    for (;;) {
      const char* const from = p < window ? window : p;  // a carried head holds no LF
      const char* stop =
          static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
      if (stop == nullptr) break;
      going = skipping ? true : give(p, static_cast<std::size_t>(stop - p));
      skipping = false;
      p = stop + 1;
      if (!going) break;
    }
    if (!going) break;
    std::size_t rest = static_cast<std::size_t>(end - p);
    if (skipping) rest = 0;
    if (rest > kLongest + 1) {  // a CR may follow the 255 kept bytes
      skipping = true;
      if (!give(p, kLongest)) going = false;
      rest = 0;
    }
    std::memmove(window - rest, p, rest);
    head = rest;
  }
  if (going && got == 0 && head > 0) give(window - head, head);
  ::close(fd);
  return got >= 0;
}

// Output in large blocks, to a temporary name that takes the output's place at Finish: of use
// only whole, as the programs write theirs.
class BlockOutput {
 public:
  explicit BlockOutput(const char* path) : path_(path), temporary_(path_ + ".floor-tmp") {
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ok_ = fd_ >= 0;
  }
  void Line(std::string_view text) {
    if (used_ + text.size() + 2 > kBlock) Flush();
    std::memcpy(block_.get() + used_, text.data(), text.size());
    std::memcpy(block_.get() + used_ + text.size(), "\r\n", 2);
    used_ += text.size() + 2;
  }
  bool Finish() {
    Flush();
    return ok_ && ::close(fd_) == 0 && ::rename(temporary_.c_str(), path_.c_str()) == 0;
  }

 private:
  static constexpr std::size_t kBlock = 256 * 1024;
  void Flush() {
    for (std::size_t done = 0; ok_ && done < used_;) {
      const ssize_t put = ::write(fd_, block_.get() + done, used_ - done);
      ok_ = put > 0;
      done += ok_ ? static_cast<std::size_t>(put) : 0;
    }
    used_ = 0;
  }
  std::string path_, temporary_;
  int fd_ = -1;
  bool ok_ = false;
  std::unique_ptr<char[]> block_ = std::make_unique_for_overwrite<char[]>(kBlock);
  std::size_t used_ = 0;
};

}  // namespace floor_pass
