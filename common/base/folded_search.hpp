// Looking for one line among many, letter case ignored, without walking the lines one by one:
// pairpick and listdesc search a file from its start for every name, so this loop is where
// they spend their time.
//
// FindFolded<kind>(data, lo, hi, name) looks for the first place s in [lo, hi) where a line
// starts (data[s - 1] is a CR or LF) that holds `name` with the letters a to z folded:
//   FoldedMatch::kWholeLine  the line is the name: a CR, LF or Ctrl-Z follows it.
//   FoldedMatch::kLineStart  the line begins with the name.
// It returns that place, or the place of a Ctrl-Z (the end of the file) when one comes before
// it. When no line matches it returns hi, or the place of a Ctrl-Z in the range: a Ctrl-Z
// after which nothing matches need not be reported.
// `name` is upper-case and holds no line break; 1 to 254 bytes for a whole line, 1 to 255 for
// a line start. Bytes data[lo - 1] up to data[hi - 1 + name.size()] must be readable.
//
// A filter looks at a few bytes of every place at once: the first byte of the name, letters
// folded, the byte that anchors the line (after the name for a whole line, before the place
// for a line start) and, for a whole line, the byte in the middle of the name. Only where they
// fit is the name itself compared. AVX-512 and AVX2 take 128 places a step with one branch
// for them, each of their loads made once, the first one aligned; SSE2 takes 16 places a
// step; other machines go byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "case_fold.hpp"
#include "line_breaks.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace dos {

enum class FoldedMatch { kWholeLine, kLineStart };

namespace folded_search {

// A line that holds the name starts at s.
template <FoldedMatch kind>
inline bool LineMatches(const char* data, std::size_t s, std::string_view name) {
  if (!IsCrLf(data[s - 1]) || !StartsWithFolded(data + s, name)) return false;
  return kind == FoldedMatch::kLineStart || IsLineBreak(data[s + name.size()]);
}

// The place at s is a Ctrl-Z, or a line that holds the name starts there.
template <FoldedMatch kind>
inline bool Confirmed(const char* data, std::size_t s, std::string_view name) {
  return data[s] == kCtrlZ || LineMatches<kind>(data, s, name);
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
    __m128i lines = _mm_or_si128(_mm_cmpeq_epi8(ends, cr), _mm_cmpeq_epi8(ends, lf));
    if (kind == FoldedMatch::kWholeLine) lines = _mm_or_si128(lines, _mm_cmpeq_epi8(ends, z));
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

// What the wide filters compare the bytes with, the same at every width: each row is 64
// copies of its byte (the break table once per 16-byte lane), loaded whole by AVX-512 and by
// its first half by AVX2. The anchoring byte is compared against the break table's entry for
// its low four bits: LF (entry 10) and CR (entry 13) pass.
struct WideFilter {
  alignas(64) char breaks[64];
  alignas(64) char low_five[64];
  alignas(64) char ctrl_z[64];
  alignas(64) char fold0[64];
  alignas(64) char want0[64];
  alignas(64) char fold1[64];
  alignas(64) char want1[64];
  std::size_t mid;
  std::ptrdiff_t anchor;
};

template <FoldedMatch kind>
inline void SetUpWideFilter(WideFilter& f, std::string_view name) {
  std::memset(f.breaks, -1, sizeof f.breaks);
  for (std::size_t lane = 0; lane < sizeof f.breaks; lane += 16) {
    f.breaks[lane + '\n'] = '\n';
    f.breaks[lane + '\r'] = '\r';
  }
  f.mid = name.size() / 2;
  f.anchor = AnchorOffset<kind>(name.size());
  std::memset(f.low_five, 0xEF, sizeof f.low_five);
  std::memset(f.ctrl_z, kCtrlZ, sizeof f.ctrl_z);
  std::memset(f.fold0, FoldBit(name[0]), sizeof f.fold0);
  std::memset(f.want0, Wanted(name[0]), sizeof f.want0);
  std::memset(f.fold1, FoldBit(name[f.mid]), sizeof f.fold1);
  std::memset(f.want1, Wanted(name[f.mid]), sizeof f.want1);
}

// Place by place up to a boundary of `alignment` bytes, so that the wide loads of the first
// bytes are aligned: true when a place on the way is confirmed, `b` then standing at it.
template <FoldedMatch kind>
inline bool ScanToBoundary(const char* data, std::size_t& b, std::size_t hi,
                           std::uintptr_t alignment, std::string_view name) {
  for (; b < hi && (reinterpret_cast<std::uintptr_t>(data + b) & (alignment - 1)) != 0; ++b)
    if (Confirmed<kind>(data, b, name)) return true;
  return false;
}

// The first of the places a filter let through (bit i of `mask` is place base + i) that is
// confirmed, or hi.
template <FoldedMatch kind>
inline std::size_t FirstConfirmed(const char* data, std::size_t base, std::uint64_t mask,
                                  std::size_t hi, std::string_view name) {
  for (; mask != 0; mask &= mask - 1) {
    const std::size_t s = base + static_cast<std::size_t>(__builtin_ctzll(mask));
    if (Confirmed<kind>(data, s, name)) return s;
  }
  return hi;
}

__attribute__((target("avx2"))) inline __m256i Row256(const char* row) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(row));
}

// The places among the 32 at p that the filter lets through, as bits: the places whose bytes
// fit and, when looking for a line start, every Ctrl-Z (VectorFind finds the Ctrl-Z before a
// whole line afterwards, once). For a whole line the anchoring byte is compared with bit 4
// cleared, so that a Ctrl-Z that ends the line passes too (and the rare GS, 0x1D, which the
// comparison of the line then turns away), and the middle byte is looked at as well, folded
// only when it is a letter: a lookup's lines are often of one length and begin alike. A line
// start with the name's first byte is rare enough in a listing (continuation lines begin with
// a blank) that a middle byte there would cost more than the comparisons it saves.
template <FoldedMatch kind, bool kFoldMiddle>
__attribute__((target("avx2"))) inline std::uint32_t Avx2Hits(const WideFilter& f,
                                                              const char* p) {
  __m256i first = _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
  __m256i ends = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + f.anchor));
  // Each load once, into a register: folded into two instructions as memory operands, the
  // unaligned one is read twice, across a cache line half the time.
  asm("" : "+x"(first), "+x"(ends));
  const __m256i anchor_bits =
      kind == FoldedMatch::kWholeLine ? _mm256_and_si256(ends, Row256(f.low_five)) : ends;
  const __m256i lines =
      _mm256_cmpeq_epi8(anchor_bits, _mm256_shuffle_epi8(Row256(f.breaks), ends));
  __m256i heads = _mm256_cmpeq_epi8(_mm256_or_si256(first, Row256(f.fold0)), Row256(f.want0));
  if (kind == FoldedMatch::kWholeLine) {
    const __m256i middle = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + f.mid));
    const __m256i middle_bits = kFoldMiddle ? _mm256_or_si256(middle, Row256(f.fold1)) : middle;
    heads = _mm256_and_si256(heads, _mm256_cmpeq_epi8(middle_bits, Row256(f.want1)));
  }
  if (kind == FoldedMatch::kWholeLine)
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(lines, heads)));
  const __m256i hits =
      _mm256_or_si256(_mm256_and_si256(lines, heads), _mm256_cmpeq_epi8(first, Row256(f.ctrl_z)));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
}

template <FoldedMatch kind, bool kFoldMiddle>
__attribute__((target("avx2"))) inline std::size_t Avx2Scan(const WideFilter& f,
                                                             const char* data, std::size_t lo,
                                                             std::size_t hi,
                                                             std::string_view name) {
  std::size_t b = lo;
  if (ScanToBoundary<kind>(data, b, hi, 32, name)) return b;
  // 128 places a step, one branch for all of them while nothing fits.
  for (; b + 128 <= hi; b += 128) {
    const std::uint32_t m0 = Avx2Hits<kind, kFoldMiddle>(f, data + b);
    const std::uint32_t m1 = Avx2Hits<kind, kFoldMiddle>(f, data + b + 32);
    const std::uint32_t m2 = Avx2Hits<kind, kFoldMiddle>(f, data + b + 64);
    const std::uint32_t m3 = Avx2Hits<kind, kFoldMiddle>(f, data + b + 96);
    if ((m0 | m1 | m2 | m3) == 0) continue;
    std::size_t s = FirstConfirmed<kind>(data, b, m0 | std::uint64_t{m1} << 32, hi, name);
    if (s == hi) s = FirstConfirmed<kind>(data, b + 64, m2 | std::uint64_t{m3} << 32, hi, name);
    if (s != hi) return s;
  }
  for (; b + 32 <= hi; b += 32) {
    const std::uint32_t m = Avx2Hits<kind, kFoldMiddle>(f, data + b);
    if (const std::size_t s = FirstConfirmed<kind>(data, b, m, hi, name); s != hi) return s;
  }
  return ScalarFind<kind>(data, b, hi, name);
}

// The same filter over 64 places at once, for processors with AVX-512: each comparison ends
// in a mask register and narrows the one before it, so that no AND is needed between them.
__attribute__((target("avx512f,avx512bw"))) inline __m512i Row512(const char* row) {
  return _mm512_load_si512(row);
}

template <FoldedMatch kind, bool kFoldMiddle>
__attribute__((target("avx512f,avx512bw"))) inline std::uint64_t Avx512Hits(
    const WideFilter& f, const char* p) {
  __m512i first = _mm512_load_si512(p);
  __m512i ends = _mm512_loadu_si512(p + f.anchor);
  asm("" : "+v"(first), "+v"(ends));
  const __m512i anchor_bits =
      kind == FoldedMatch::kWholeLine ? _mm512_and_si512(ends, Row512(f.low_five)) : ends;
  __mmask64 fit = _mm512_cmpeq_epi8_mask(_mm512_or_si512(first, Row512(f.fold0)),
                                         Row512(f.want0));
  fit = _mm512_mask_cmpeq_epi8_mask(fit, anchor_bits,
                                    _mm512_shuffle_epi8(Row512(f.breaks), ends));
  if (kind == FoldedMatch::kWholeLine) {
    const __m512i middle = _mm512_loadu_si512(p + f.mid);
    const __m512i middle_bits = kFoldMiddle ? _mm512_or_si512(middle, Row512(f.fold1)) : middle;
    return _mm512_mask_cmpeq_epi8_mask(fit, middle_bits, Row512(f.want1));
  }
  return fit | _mm512_cmpeq_epi8_mask(first, Row512(f.ctrl_z));
}

template <FoldedMatch kind, bool kFoldMiddle>
__attribute__((target("avx512f,avx512bw"))) inline std::size_t Avx512Scan(
    const WideFilter& f, const char* data, std::size_t lo, std::size_t hi,
    std::string_view name) {
  std::size_t b = lo;
  if (ScanToBoundary<kind>(data, b, hi, 64, name)) return b;
  // 128 places a step, one branch for all of them while nothing fits.
  for (; b + 128 <= hi; b += 128) {
    const std::uint64_t m0 = Avx512Hits<kind, kFoldMiddle>(f, data + b);
    const std::uint64_t m1 = Avx512Hits<kind, kFoldMiddle>(f, data + b + 64);
    if ((m0 | m1) == 0) continue;
    std::size_t s = FirstConfirmed<kind>(data, b, m0, hi, name);
    if (s == hi) s = FirstConfirmed<kind>(data, b + 64, m1, hi, name);
    if (s != hi) return s;
  }
  return ScalarFind<kind>(data, b, hi, name);
}

// The whole-line filter does not look for a Ctrl-Z at every place (two instructions in some
// eight): once a line is found, the bytes before it are searched for one, which then ends the
// file before that line. Where no line is found, a Ctrl-Z need not be reported.
template <FoldedMatch kind, bool kFoldMiddle>
inline std::size_t VectorFind(const char* data, std::size_t lo, std::size_t hi,
                              std::string_view name, bool avx512) {
  WideFilter f;
  SetUpWideFilter<kind>(f, name);
  const std::size_t s = avx512 ? Avx512Scan<kind, kFoldMiddle>(f, data, lo, hi, name)
                               : Avx2Scan<kind, kFoldMiddle>(f, data, lo, hi, name);
  if (kind != FoldedMatch::kWholeLine || s == hi) return s;
  const void* z = std::memchr(data + lo, kCtrlZ, s - lo);
  return z != nullptr ? static_cast<std::size_t>(static_cast<const char*>(z) - data) : s;
}
#endif

}  // namespace folded_search

// AVX2 and AVX-512 are used where the processor has them, unless they are turned off (the
// fuzz targets try every way).
inline bool& Avx2Allowed() {
  static bool allowed = true;
  return allowed;
}
inline bool& Avx512Allowed() {
  static bool allowed = true;
  return allowed;
}

template <FoldedMatch kind>
inline std::size_t FindFolded(const char* data, std::size_t lo, std::size_t hi,
                              std::string_view upper_name) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool avx512 =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  if (!avx2 || !Avx2Allowed()) return folded_search::Sse2Find<kind>(data, lo, hi, upper_name);
  const bool wide = avx512 && Avx512Allowed();
  const char middle = upper_name[upper_name.size() / 2];
  return kind == FoldedMatch::kWholeLine && middle >= 'A' && middle <= 'Z'
             ? folded_search::VectorFind<kind, true>(data, lo, hi, upper_name, wide)
             : folded_search::VectorFind<kind, false>(data, lo, hi, upper_name, wide);
#else
  return folded_search::ScalarFind<kind>(data, lo, hi, upper_name);
#endif
}

}  // namespace dos
