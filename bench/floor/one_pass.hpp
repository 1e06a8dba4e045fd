// What the one-pass floors share: a file read line by line through a 64 KiB buffer (a line
// keeps its first 255 bytes), a set of texts with the letters folded, and output gathered in
// memory and written at once under a temporary name that then takes the output's place.
// Plain and direct, as a one-pass program written for these files alone would be.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace floor_pass {

inline char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

inline std::uint64_t FoldedHash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325u ^ text.size();
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(Fold(c))) * 0x100000001b3u;
  return hash ^ (hash >> 29);
}

// Texts compared with letters folded, numbered from 0 in the order they were added.
class FoldedSet {
 public:
  std::size_t Add(std::string_view text) {
    if (2 * (texts_.size() + 1) > slots_.size()) Rehash(slots_.empty() ? 64 : 2 * slots_.size());
    const std::size_t s = SlotOf(text, FoldedHash(text));
    if (slots_[s] == 0) {
      std::string folded(text);
      for (char& c : folded) c = Fold(c);
      texts_.push_back(std::move(folded));
      slots_[s] = static_cast<std::uint32_t>(texts_.size());
    }
    return slots_[s] - 1;
  }
  // The number of `text`, or -1.
  long Find(std::string_view text) const {
    if (texts_.empty()) return -1;
    const std::uint32_t held = slots_[SlotOf(text, FoldedHash(text))];
    return static_cast<long>(held) - 1;
  }
  std::size_t size() const { return texts_.size(); }

 private:
  std::size_t SlotOf(std::string_view text, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
      if (slots_[s] == 0) return s;
      const std::string& held = texts_[slots_[s] - 1];
      if (held.size() == text.size()) {
        std::size_t i = 0;
        while (i < text.size() && Fold(text[i]) == held[i]) ++i;
        if (i == text.size()) return s;
      }
    }
  }
  void Rehash(std::size_t size) {
    slots_.assign(size, 0);
    for (std::size_t n = 0; n < texts_.size(); ++n) {
      std::size_t s = FoldedHash(texts_[n]) & (size - 1);
      while (slots_[s] != 0) s = (s + 1) & (size - 1);
      slots_[s] = static_cast<std::uint32_t>(n + 1);
    }
  }
  std::vector<std::string> texts_;
  std::vector<std::uint32_t> slots_;
};

// Calls `take(line)` for each line of the file at `path`, read through a 64 KiB buffer, until
// it returns false; false when the file cannot be opened or read. Lines end at LF, a CR before
// it dropped: the benchmarks' files have CR LF line ends.
template <typename Take>
bool ForEachLine(const char* path, Take take) {
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0) return false;
  static char buffer[64 * 1024];
  std::string carried;  // the start of a line that the buffer's end cut
  bool going = true;
  ssize_t got = 0;
  auto give = [&](std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    going = take(line.substr(0, 255));
  };
  while (going && (got = ::read(fd, buffer, sizeof buffer)) > 0) {
    const char* p = buffer;
    const char* const end = buffer + got;
    while (going) {
      const char* stop = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (stop == nullptr) {
        carried.append(p, std::min<std::size_t>(static_cast<std::size_t>(end - p), 256));
        break;
      }
      const std::string_view line(p, static_cast<std::size_t>(stop - p));
      if (carried.empty()) {
        give(line);
      } else {
        carried.append(line.substr(0, 256));
        give(carried);
        carried.clear();
      }
      p = stop + 1;
    }
  }
  if (going && got == 0 && !carried.empty()) give(carried);
  ::close(fd);
  return got >= 0;
}

// Writes `bytes` under a temporary name beside `path`, then renames it to `path`: an output of
// use only whole, as the programs write theirs.
inline bool WriteFile(const char* path, const std::string& bytes) {
  const std::string temporary = std::string(path) + ".floor-tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_EXCL, 0644);
  if (fd < 0) return false;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return ::close(fd) == 0 && ::rename(temporary.c_str(), path) == 0;
}

}  // namespace floor_pass
