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
// where a line that equals `name` letter case ignored starts and is ended by a CR or LF, or
// where the byte is a Ctrl-Z (the end of the file; a name ended by it is the caller's to see).
// A line starts at s when the byte before it is a CR or LF. Returns hi when there is neither.
//
// `name` is upper-case, 1 to 254 bytes, without line breaks; bytes lo - 1 up to hi plus the
// name's length of `data` must be readable. The filter looks at the first and the middle byte
// of the name's place and the byte after it, for 16 or 64 places at a time, and compares the
// whole line only where all three fit.
namespace line_search {

inline bool FoldedEquals(const char* p, std::string_view upper) {
  for (std::size_t i = 0; i < upper.size(); ++i) {
    const char c = p[i] >= 'a' && p[i] <= 'z' ? static_cast<char>(p[i] - 32) : p[i];
    if (c != upper[i]) return false;
  }
  return true;
}

inline bool IsCrLf(char c) { return c == '\r' || c == '\n'; }

// A place the filter let through: a line starts there and is the name, ended by CR or LF.
inline bool LineAt(const char* data, std::size_t s, std::string_view name) {
  return IsCrLf(data[s - 1]) && FoldedEquals(data + s, name);
}

inline std::size_t ScalarFind(const char* data, std::size_t lo, std::size_t hi,
                              std::string_view name) {
  for (std::size_t s = lo; s < hi; ++s)
    if (data[s] == kCtrlZ || (IsCrLf(data[s + name.size()]) && LineAt(data, s, name))) return s;
  return hi;
}

#if defined(__x86_64__)
// How a byte of the name is compared: letters as (byte | 0x20) against the lower-case letter,
// so that both cases match, anything else exactly.
inline char FoldBit(char c) { return c >= 'A' && c <= 'Z' ? '\x20' : '\0'; }

inline std::size_t Sse2Find(const char* data, std::size_t lo, std::size_t hi,
                            std::string_view name) {
  const std::size_t length = name.size(), mid = length / 2;
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), z = _mm_set1_epi8(kCtrlZ);
  const __m128i fold0 = _mm_set1_epi8(FoldBit(name[0]));
  const __m128i want0 = _mm_set1_epi8(static_cast<char>(name[0] | FoldBit(name[0])));
  const __m128i fold1 = _mm_set1_epi8(FoldBit(name[mid]));
  const __m128i want1 = _mm_set1_epi8(static_cast<char>(name[mid] | FoldBit(name[mid])));
  std::size_t b = lo;
  for (; b + 16 <= hi; b += 16) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + b));
    const __m128i middle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + b + mid));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + b + length));
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(after, cr), _mm_cmpeq_epi8(after, lf));
    const __m128i heads =
        _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(first, fold0), want0),
                      _mm_cmpeq_epi8(_mm_or_si128(middle, fold1), want1));
    const __m128i hits = _mm_or_si128(_mm_and_si128(ends, heads), _mm_cmpeq_epi8(first, z));
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0;
         mask &= mask - 1) {
      const std::size_t s = b + static_cast<std::size_t>(__builtin_ctz(mask));
      if (data[s] == kCtrlZ || LineAt(data, s, name)) return s;
    }
  }
  return ScalarFind(data, b, hi, name);
}

// The places among the 32 at `p` that the filter lets through, as bits.
struct Avx2Filter {
  __m256i breaks, z, fold0, want0, fold1, want1;
  std::size_t mid, length;
};

__attribute__((target("avx2"))) inline std::uint32_t Avx2Hits(const Avx2Filter& f,
                                                              const char* p) {
  const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i middle = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + f.mid));
  const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + f.length));
  const __m256i ends = _mm256_cmpeq_epi8(after, _mm256_shuffle_epi8(f.breaks, after));
  const __m256i heads =
      _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(first, f.fold0), f.want0),
                       _mm256_cmpeq_epi8(_mm256_or_si256(middle, f.fold1), f.want1));
  const __m256i hits =
      _mm256_or_si256(_mm256_and_si256(ends, heads), _mm256_cmpeq_epi8(first, f.z));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
}

__attribute__((target("avx2"))) inline std::size_t Avx2Find(const char* data, std::size_t lo,
                                                             std::size_t hi,
                                                             std::string_view name) {
  const std::size_t length = name.size(), mid = length / 2;
  Avx2Filter f;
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
  f.length = length;
  // Up to a 32-byte boundary one by one, so that the loads of the first bytes are aligned.
  std::size_t b = lo;
  while (b < hi && (reinterpret_cast<std::uintptr_t>(data + b) & 31) != 0) {
    if (data[b] == kCtrlZ || (IsCrLf(data[b + length]) && LineAt(data, b, name))) return b;
    ++b;
  }
  for (; b + 64 <= hi; b += 64) {  // 64 places at a time, one branch for them
    for (std::uint64_t mask = Avx2Hits(f, data + b) | std::uint64_t{Avx2Hits(f, data + b + 32)}
                                                          << 32;
         mask != 0; mask &= mask - 1) {
      const std::size_t s = b + static_cast<std::size_t>(__builtin_ctzll(mask));
      if (data[s] == kCtrlZ || LineAt(data, s, name)) return s;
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
