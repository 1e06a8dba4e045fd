// Finding the end of a text line fast: the first carriage return, line feed or Ctrl-Z.
// The listing and lookup files are read from their start again and again, so this loop is
// where those programs spend their time.
#pragma once

#include <cstddef>
#include <cstring>
#include <cstdint>

#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dos {

inline constexpr char kCtrlZ = '\x1A';

inline bool IsLineBreak(char c) { return c == '\r' || c == '\n' || c == kCtrlZ; }

// Returns the first line break in [p, end), or end when there is none.
inline const char* FindLineBreak(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i ctrl_z = _mm_set1_epi8(kCtrlZ);
  while (end - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)),
        _mm_cmpeq_epi8(block, ctrl_z));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && !IsLineBreak(*p)) ++p;
  return p;
}

// Bit i set when p[i] is a line break, for the up to 64 bytes of [p, end).
inline std::uint64_t LineBreakMask(const char* p, const char* end) {
#if defined(__SSE2__)
  if (end - p >= 64) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i ctrl_z = _mm_set1_epi8(kCtrlZ);
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      const __m128i hits =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)),
                       _mm_cmpeq_epi8(block, ctrl_z));
      mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)))
              << (16 * i);
    }
    return mask;
  }
#endif
  std::uint64_t mask = 0;
  const std::ptrdiff_t count = end - p < 64 ? end - p : 64;
  for (std::ptrdiff_t i = 0; i < count; ++i)
    if (IsLineBreak(p[i])) mask |= std::uint64_t{1} << i;
  return mask;
}

}  // namespace dos

namespace dos {

// Looking for one line among many without walking them one by one: the first s in [lo, hi)
// where the line starting at s, of `name`'s length and ended by a line break, equals `name`
// letter case ignored, or where the byte at s is a Ctrl-Z (the end of the file). A line starts
// at s when the byte before it is a CR or LF. Returns hi when there is neither.
//
// `name` is upper-case, 1 to 254 bytes, without line breaks; bytes lo - 1 up to hi plus the
// name's length of `data` must be readable (`data` indexes the whole window). The filter looks at three bytes per place
// (the one before, the first and the middle one, the one after the name's length) for 16 or 32
// places at a time, and compares the whole line only where all four fit.
namespace line_search {

inline bool FoldedEquals(const char* p, std::string_view upper) {
  for (std::size_t i = 0; i < upper.size(); ++i) {
    const char c = p[i] >= 'a' && p[i] <= 'z' ? static_cast<char>(p[i] - 32) : p[i];
    if (c != upper[i]) return false;
  }
  return true;
}

inline bool IsCrLf(char c) { return c == '\r' || c == '\n'; }

inline bool CandidateAt(const char* data, std::size_t s, std::string_view name) {
  return IsCrLf(data[s - 1]) && IsLineBreak(data[s + name.size()]) &&
         FoldedEquals(data + s, name);
}

inline std::size_t ScalarFind(const char* data, std::size_t lo, std::size_t hi,
                              std::string_view name) {
  for (std::size_t s = lo; s < hi; ++s)
    if (data[s] == kCtrlZ || CandidateAt(data, s, name)) return s;
  return hi;
}

#if defined(__x86_64__)
// A byte of the name as it may appear: both cases of a letter, else itself.
inline char LowerOf(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline std::size_t Sse2Find(const char* data, std::size_t lo, std::size_t hi,
                            std::string_view name) {
  const std::size_t length = name.size();
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), z = _mm_set1_epi8(kCtrlZ);
  const __m128i up = _mm_set1_epi8(name[0]), low = _mm_set1_epi8(LowerOf(name[0]));
  const std::size_t mid = length / 2;
  const __m128i mid_up = _mm_set1_epi8(name[mid]), mid_low = _mm_set1_epi8(LowerOf(name[mid]));
  std::size_t b = lo;
  for (; b + 16 <= hi; b += 16) {
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + b - 1));
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + b));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + b + length));
    const __m128i starts = _mm_or_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(before, lf));
    const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(after, cr),
                                                   _mm_cmpeq_epi8(after, lf)),
                                      _mm_cmpeq_epi8(after, z));
    const __m128i middle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + b + mid));
    const __m128i heads = _mm_and_si128(
        _mm_or_si128(_mm_cmpeq_epi8(first, up), _mm_cmpeq_epi8(first, low)),
        _mm_or_si128(_mm_cmpeq_epi8(middle, mid_up), _mm_cmpeq_epi8(middle, mid_low)));
    const __m128i hits = _mm_or_si128(_mm_and_si128(_mm_and_si128(starts, ends), heads),
                                      _mm_cmpeq_epi8(first, z));
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0;
         mask &= mask - 1) {
      const std::size_t s = b + static_cast<std::size_t>(__builtin_ctz(mask));
      if (data[s] == kCtrlZ || FoldedEquals(data + s, name)) return s;
    }
  }
  return ScalarFind(data, b, hi, name);
}

__attribute__((target("avx2"))) inline std::size_t Avx2Find(const char* data, std::size_t lo,
                                                             std::size_t hi,
                                                             std::string_view name) {
  const std::size_t length = name.size();
  const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
  const __m256i z = _mm256_set1_epi8(kCtrlZ);
  const __m256i up = _mm256_set1_epi8(name[0]), low = _mm256_set1_epi8(LowerOf(name[0]));
  const std::size_t mid = length / 2;
  const __m256i mid_up = _mm256_set1_epi8(name[mid]);
  const __m256i mid_low = _mm256_set1_epi8(LowerOf(name[mid]));
  std::size_t b = lo;
  for (; b + 32 <= hi; b += 32) {
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + b - 1));
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + b));
    const __m256i after =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + b + length));
    const __m256i starts =
        _mm256_or_si256(_mm256_cmpeq_epi8(before, cr), _mm256_cmpeq_epi8(before, lf));
    const __m256i ends = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(after, cr), _mm256_cmpeq_epi8(after, lf)),
        _mm256_cmpeq_epi8(after, z));
    const __m256i middle =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + b + mid));
    const __m256i heads = _mm256_and_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(first, up), _mm256_cmpeq_epi8(first, low)),
        _mm256_or_si256(_mm256_cmpeq_epi8(middle, mid_up), _mm256_cmpeq_epi8(middle, mid_low)));
    const __m256i hits = _mm256_or_si256(
        _mm256_and_si256(_mm256_and_si256(starts, ends), heads), _mm256_cmpeq_epi8(first, z));
    for (unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hits)); mask != 0;
         mask &= mask - 1) {
      const std::size_t s = b + static_cast<std::size_t>(__builtin_ctz(mask));
      if (data[s] == kCtrlZ || FoldedEquals(data + s, name)) return s;
    }
  }
  return Sse2Find(data, b, hi, name);
}
#endif

}  // namespace line_search

inline std::size_t FindFoldedLineOrCtrlZ(const char* data, std::size_t lo, std::size_t hi,
                                         std::string_view upper_name) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 ? line_search::Avx2Find(data, lo, hi, upper_name)
              : line_search::Sse2Find(data, lo, hi, upper_name);
#else
  return line_search::ScalarFind(data, lo, hi, upper_name);
#endif
}

}  // namespace dos
