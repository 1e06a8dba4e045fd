// Looking for one line among many, letter case ignored, without walking the lines one by one:
// pairpick and listdesc search a file from its start for every name, so this loop is where
// they spend their time.
//
// FindFolded<kind>(data, lo, hi, name) is the first place s in [lo, hi) where a line starts
// (data[s - 1] is a CR or LF) that holds `name` with the letters a to z folded, or where data[s]
// is a Ctrl-Z (the end of the file); hi when there is neither.
//   FoldedMatch::kWholeLine  the line is the name: a CR or LF follows it at s + name.size().
//   FoldedMatch::kLineStart  the line begins with the name.
// `name` is upper-case and holds no line break; 1 to 254 bytes for a whole line, 1 to 255 for
// a line start. Bytes data[lo - 1] up to data[hi - 1 + name.size()] must be readable.
//
// A filter looks at three bytes of every place at once: the first byte and the byte in the
// middle of the name, letters folded, and the byte that anchors the line (after the name for a
// whole line, before the place for a line start). Only where all three fit is the name itself
// compared. AVX2 takes 128 places a step with one branch for them, SSE2 16; other machines go
// byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "case_fold.hpp"
#include "line_breaks.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace dos {

enum class FoldedMatch { kWholeLine, kLineStart };

namespace folded_search {

// The place at s is what the filter is looking for (see above).
template <FoldedMatch kind>
inline bool Confirmed(const char* data, std::size_t s, std::string_view name) {
  if (data[s] == kCtrlZ) return true;
  if (!IsCrLf(data[s - 1]) || !StartsWithUpper(data + s, name)) return false;
  return kind == FoldedMatch::kLineStart || IsCrLf(data[s + name.size()]);
}

template <FoldedMatch kind>
inline std::size_t ScalarFind(const char* data, std::size_t lo, std::size_t hi,
                              std::string_view name) {
  for (std::size_t s = lo; s < hi; ++s)
    if (Confirmed<kind>(data, s, name)) return s;
  return hi;
}

#if defined(__x86_64__)
// Where the anchoring byte lies from a place.
template <FoldedMatch kind>
constexpr std::ptrdiff_t AnchorOffset(std::size_t length) {
  return kind == FoldedMatch::kWholeLine ? static_cast<std::ptrdiff_t>(length) : -1;
}

// A byte of the name is compared as (byte | 0x20) against the lower-case letter when it is a
// letter, so that both cases match, and exactly otherwise.
inline char FoldBit(char c) { return c >= 'A' && c <= 'Z' ? '\x20' : '\0'; }
inline char Wanted(char c) { return static_cast<char>(c | FoldBit(c)); }

template <FoldedMatch kind>
inline std::size_t Sse2Find(const char* data, std::size_t lo, std::size_t hi,
                            std::string_view name) {
  const std::size_t mid = name.size() / 2;
  const std::ptrdiff_t anchor = AnchorOffset<kind>(name.size());
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), z = _mm_set1_epi8(kCtrlZ);
  const __m128i fold0 = _mm_set1_epi8(FoldBit(name[0])), want0 = _mm_set1_epi8(Wanted(name[0]));
  const __m128i fold1 = _mm_set1_epi8(FoldBit(name[mid]));
  const __m128i want1 = _mm_set1_epi8(Wanted(name[mid]));
  std::size_t b = lo;
  for (; b + 16 <= hi; b += 16) {
    const char* const p = data + b;
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i middle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + mid));
    const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + anchor));
    const __m128i lines = _mm_or_si128(_mm_cmpeq_epi8(ends, cr), _mm_cmpeq_epi8(ends, lf));
    const __m128i heads =
        _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(first, fold0), want0),
                      _mm_cmpeq_epi8(_mm_or_si128(middle, fold1), want1));
    const __m128i hits = _mm_or_si128(_mm_and_si128(lines, heads), _mm_cmpeq_epi8(first, z));
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0;
         mask &= mask - 1) {
      const std::size_t s = b + static_cast<std::size_t>(__builtin_ctz(mask));
      if (Confirmed<kind>(data, s, name)) return s;
    }
  }
  return ScalarFind<kind>(data, b, hi, name);
}

struct Avx2Filter {
  __m256i breaks, z, fold0, want0, fold1, want1;
  std::size_t mid;
  std::ptrdiff_t anchor;
};

// The places among the 32 at p that the filter lets through, as bits.
__attribute__((target("avx2"))) inline std::uint32_t Avx2Hits(const Avx2Filter& f,
                                                              const char* p) {
  const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i middle = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + f.mid));
  const __m256i ends = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + f.anchor));
  // A CR or LF equals its own entry of the table, looked up by its low four bits.
  const __m256i lines = _mm256_cmpeq_epi8(ends, _mm256_shuffle_epi8(f.breaks, ends));
  const __m256i heads =
      _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(first, f.fold0), f.want0),
                       _mm256_cmpeq_epi8(_mm256_or_si256(middle, f.fold1), f.want1));
  const __m256i hits =
      _mm256_or_si256(_mm256_and_si256(lines, heads), _mm256_cmpeq_epi8(first, f.z));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
}

template <FoldedMatch kind>
__attribute__((target("avx2"))) inline std::size_t Avx2Find(const char* data, std::size_t lo,
                                                             std::size_t hi,
                                                             std::string_view name) {
  Avx2Filter f;
  f.breaks = _mm256_setr_epi8(
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1,
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1);
  f.z = _mm256_set1_epi8(kCtrlZ);
  f.mid = name.size() / 2;
  f.anchor = AnchorOffset<kind>(name.size());
  f.fold0 = _mm256_set1_epi8(FoldBit(name[0]));
  f.want0 = _mm256_set1_epi8(Wanted(name[0]));
  f.fold1 = _mm256_set1_epi8(FoldBit(name[f.mid]));
  f.want1 = _mm256_set1_epi8(Wanted(name[f.mid]));
  // Up to a 32-byte boundary one by one, so that the loads of the first bytes are aligned.
  std::size_t b = lo;
  for (; b < hi && (reinterpret_cast<std::uintptr_t>(data + b) & 31) != 0; ++b)
    if (Confirmed<kind>(data, b, name)) return b;
  // 128 places a step, one branch for all of them while nothing fits.
  auto first_confirmed = [&](std::size_t base, std::uint64_t mask) {
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t s = base + static_cast<std::size_t>(__builtin_ctzll(mask));
      if (Confirmed<kind>(data, s, name)) return s;
    }
    return hi;
  };
  for (; b + 128 <= hi; b += 128) {
    const std::uint32_t m0 = Avx2Hits(f, data + b), m1 = Avx2Hits(f, data + b + 32);
    const std::uint32_t m2 = Avx2Hits(f, data + b + 64), m3 = Avx2Hits(f, data + b + 96);
    if ((m0 | m1 | m2 | m3) == 0) continue;
    std::size_t s = first_confirmed(b, m0 | std::uint64_t{m1} << 32);
    if (s == hi) s = first_confirmed(b + 64, m2 | std::uint64_t{m3} << 32);
    if (s != hi) return s;
  }
  for (; b + 32 <= hi; b += 32)
    if (const std::size_t s = first_confirmed(b, Avx2Hits(f, data + b)); s != hi) return s;
  return ScalarFind<kind>(data, b, hi, name);
}
#endif

}  // namespace folded_search

template <FoldedMatch kind>
inline std::size_t FindFolded(const char* data, std::size_t lo, std::size_t hi,
                              std::string_view upper_name) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 ? folded_search::Avx2Find<kind>(data, lo, hi, upper_name)
              : folded_search::Sse2Find<kind>(data, lo, hi, upper_name);
#else
  return folded_search::ScalarFind<kind>(data, lo, hi, upper_name);
#endif
}

}  // namespace dos
