// Looking for the line that begins with a name, letter case ignored, without walking the lines
// one by one: the description listings are searched from their start for every file.
//
// FindFoldedPrefixOrCtrlZ returns the first s in [lo, hi) where a line starts (the byte before
// s is a CR or LF) whose first bytes equal `name` letter case ignored, or where the byte is a
// Ctrl-Z (the end of the file); hi when there is neither. `name` is upper-case, 1 to 255 bytes,
// without line breaks; bytes lo - 1 up to hi - 1 plus the name's length must be readable.
// The filter looks at the byte before each place and at the first and middle byte of the name
// there, for 16 or 64 places at a time, and compares the name only where all three fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "line_scan.hpp"

namespace dos {
namespace prefix_search {

// A place the filter let through: a line starts there and begins with the name.
inline bool PrefixAt(const char* data, std::size_t s, std::string_view name) {
  return line_search::IsCrLf(data[s - 1]) && line_search::FoldedEquals(data + s, name);
}

inline std::size_t ScalarFind(const char* data, std::size_t lo, std::size_t hi,
                              std::string_view name) {
  for (std::size_t s = lo; s < hi; ++s)
    if (data[s] == kCtrlZ || PrefixAt(data, s, name)) return s;
  return hi;
}

#if defined(__x86_64__)
inline std::size_t Sse2Find(const char* data, std::size_t lo, std::size_t hi,
                            std::string_view name) {
  using line_search::FoldBit;
  const std::size_t mid = name.size() / 2;
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), z = _mm_set1_epi8(kCtrlZ);
  const __m128i fold0 = _mm_set1_epi8(FoldBit(name[0]));
  const __m128i want0 = _mm_set1_epi8(static_cast<char>(name[0] | FoldBit(name[0])));
  const __m128i fold1 = _mm_set1_epi8(FoldBit(name[mid]));
  const __m128i want1 = _mm_set1_epi8(static_cast<char>(name[mid] | FoldBit(name[mid])));
  std::size_t b = lo;
  for (; b + 16 <= hi; b += 16) {
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + b - 1));
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + b));
    const __m128i middle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + b + mid));
    const __m128i starts = _mm_or_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(before, lf));
    const __m128i heads =
        _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(first, fold0), want0),
                      _mm_cmpeq_epi8(_mm_or_si128(middle, fold1), want1));
    const __m128i hits = _mm_or_si128(_mm_and_si128(starts, heads), _mm_cmpeq_epi8(first, z));
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0;
         mask &= mask - 1) {
      const std::size_t s = b + static_cast<std::size_t>(__builtin_ctz(mask));
      if (data[s] == kCtrlZ || PrefixAt(data, s, name)) return s;
    }
  }
  return ScalarFind(data, b, hi, name);
}

struct Avx2PrefixFilter {
  __m256i breaks, z, fold0, want0, fold1, want1;
  std::size_t mid;
};

__attribute__((target("avx2"))) inline std::uint32_t Avx2Hits(const Avx2PrefixFilter& f,
                                                              const char* p) {
  const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
  const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i middle = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + f.mid));
  const __m256i starts = _mm256_cmpeq_epi8(before, _mm256_shuffle_epi8(f.breaks, before));
  const __m256i heads =
      _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(first, f.fold0), f.want0),
                       _mm256_cmpeq_epi8(_mm256_or_si256(middle, f.fold1), f.want1));
  const __m256i hits =
      _mm256_or_si256(_mm256_and_si256(starts, heads), _mm256_cmpeq_epi8(first, f.z));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
}

__attribute__((target("avx2"))) inline std::size_t Avx2Find(const char* data, std::size_t lo,
                                                             std::size_t hi,
                                                             std::string_view name) {
  using line_search::FoldBit;
  const std::size_t mid = name.size() / 2;
  Avx2PrefixFilter f;
  // CR and LF by their low four bits; every other byte misses its table entry.
  f.breaks = _mm256_setr_epi8(
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1,
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1);
  f.z = _mm256_set1_epi8(kCtrlZ);
  f.fold0 = _mm256_set1_epi8(FoldBit(name[0]));
  f.want0 = _mm256_set1_epi8(static_cast<char>(name[0] | FoldBit(name[0])));
  f.fold1 = _mm256_set1_epi8(FoldBit(name[mid]));
  f.want1 = _mm256_set1_epi8(static_cast<char>(name[mid] | FoldBit(name[mid])));
  f.mid = mid;
  std::size_t b = lo;
  for (; b + 64 <= hi; b += 64) {  // 64 places at a time, one branch for them
    for (std::uint64_t mask = Avx2Hits(f, data + b) | std::uint64_t{Avx2Hits(f, data + b + 32)}
                                                          << 32;
         mask != 0; mask &= mask - 1) {
      const std::size_t s = b + static_cast<std::size_t>(__builtin_ctzll(mask));
      if (data[s] == kCtrlZ || PrefixAt(data, s, name)) return s;
    }
  }
  return Sse2Find(data, b, hi, name);
}
#endif

}  // namespace prefix_search

inline std::size_t FindFoldedPrefixOrCtrlZ(const char* data, std::size_t lo, std::size_t hi,
                                           std::string_view upper_name) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 ? prefix_search::Avx2Find(data, lo, hi, upper_name)
              : prefix_search::Sse2Find(data, lo, hi, upper_name);
#else
  return prefix_search::ScalarFind(data, lo, hi, upper_name);
#endif
}

}  // namespace dos
