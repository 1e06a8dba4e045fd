// Reading a text file line by line in one pass, for programs that look at every line of a
// large file once (pairpick's lookup, listdesc's listings): the lines that reading with Eof
// and ReadLineView gives, each cut to 255 bytes, taken from the bytes the file lends
// (TextFile::Peek) many lines at a time, so that a line costs a search for its break and no
// call into the file.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "line_breaks.hpp"
#include "short_string.hpp"
#include "source_place.hpp"
#include "text_file.hpp"

namespace dos {
namespace line_search {

#if defined(__x86_64__)
// FindLineBreak 32 bytes a step, for processors with AVX2.
__attribute__((target("avx2"))) inline const char* Avx2FindLineBreak(const char* p,
                                                                     const char* end) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i ctrl_z = _mm256_set1_epi8(kCtrlZ);
  for (; end - p >= 32; p += 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hits = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(block, cr), _mm256_cmpeq_epi8(block, lf)),
        _mm256_cmpeq_epi8(block, ctrl_z));
    const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hits));
    if (mask != 0) return p + __builtin_ctz(mask);
  }
  return FindLineBreak(p, end);
}
#endif

inline const char* FindBreak(const char* p, const char* end) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return Avx2FindLineBreak(p, end);
#endif
  return FindLineBreak(p, end);
}

}  // namespace line_search

// Calls `take(line)` for each line from where the file stands until its end (or a Ctrl-Z,
// which stays), or until `take` returns false; the file then stands after that line. A line
// is valid only during its call, which must not read this file.
template <typename Take>
void ForEachLine(TextFile& file, Take&& take, SourcePlace where = SourcePlace::current()) {
  // A line that goes on past the lent bytes: its first 255 bytes, the rest skipped.
  std::array<char, kMaxStringLength> carried;
  std::size_t carried_size = 0;
  bool carrying = false;
  for (;;) {
    const std::string_view bytes = file.Peek(where);
    if (bytes.empty()) {  // the end of the file ends a carried line
      if (carrying) take(std::string_view(carried.data(), carried_size));
      return;
    }
    const char* const data = bytes.data();
    const char* const end = data + bytes.size();
    const char* p = data;
    for (;;) {
      if (!carrying && *p == kCtrlZ) {  // the file ends at a line's start
        file.Consume(static_cast<std::size_t>(p - data));
        return;
      }
      const char* const stop = line_search::FindBreak(p, end);
      const std::size_t length = static_cast<std::size_t>(stop - p);
      std::string_view line;
      if (carrying) {
        const std::size_t add = std::min(length, kMaxStringLength - carried_size);
        std::memcpy(carried.data() + carried_size, p, add);
        carried_size += add;
        line = std::string_view(carried.data(), carried_size);
      } else {
        line = std::string_view(p, std::min(length, kMaxStringLength));
      }
      if (stop == end) {  // the line goes on in the next bytes
        if (!carrying) {
          std::memcpy(carried.data(), line.data(), line.size());
          carried_size = line.size();
          carrying = true;
        }
        file.Consume(bytes.size());
        break;
      }
      carrying = false;
      const bool more = take(line);
      if (*stop == kCtrlZ) {  // ends the line and the file, and stays
        file.Consume(static_cast<std::size_t>(stop - data));
        return;
      }
      const char* next = stop + 1;
      if (*stop == '\r' && next == end) {  // its LF, if any, comes with the next bytes
        file.ConsumeLine(static_cast<std::size_t>(stop - data));
        if (!more) return;
        break;
      }
      if (*stop == '\r' && *next == '\n') ++next;
      if (!more || next == end) {
        file.Consume(static_cast<std::size_t>(next - data));
        if (!more) return;
        break;
      }
      p = next;
    }
  }
}

}  // namespace dos
