// Finding the end of a text line fast: the first carriage return, line feed or Ctrl-Z.
// The listing and lookup files are read from their start again and again, so this loop is
// where those programs spend their time.
#pragma once

#include <cstddef>
#include <cstring>
#include <cstdint>

#if defined(__SSE2__)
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
