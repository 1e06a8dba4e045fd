// The one rule of where a text line ends, for every reader of lines and for the console's
// text: a line ends at a CR, a LF or a Ctrl-Z; CR LF is one line end, even when the two come
// in different reads; a Ctrl-Z ends the text (readers of text files and standard input; the
// keyboard has its own key for it). LineEnds carries the one fact that crosses a read: the
// last line ended at a CR, so a LF that comes next belongs to it.
#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace base {

inline constexpr char kCtrlZ = '\x1A';

inline bool IsLineBreak(char c) { return c == '\r' || c == '\n' || c == kCtrlZ; }
inline bool IsCrLf(char c) { return c == '\r' || c == '\n'; }

namespace line_scan {

// The first line break in [p, end), or end when there is none: 16 bytes a step.
inline const char* Sse2FindLineBreak(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i ctrl_z = _mm_set1_epi8(kCtrlZ);
  while (end - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)),
                     _mm_cmpeq_epi8(block, ctrl_z));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && !IsLineBreak(*p)) ++p;
  return p;
}

#if defined(__x86_64__)
// The same 32 bytes a step, for processors with AVX2.
__attribute__((target("avx2"))) inline const char* Avx2FindLineBreak(const char* p,
                                                                     const char* end) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i ctrl_z = _mm256_set1_epi8(kCtrlZ);
  for (; end - p >= 32; p += 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hits =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(block, cr), _mm256_cmpeq_epi8(block, lf)),
                        _mm256_cmpeq_epi8(block, ctrl_z));
    const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hits));
    if (mask != 0) return p + __builtin_ctz(mask);
  }
  return Sse2FindLineBreak(p, end);
}
#endif

}  // namespace line_scan

// The first line break in [p, end), or end when there is none.
inline const char* FindLineBreak(const char* p, const char* end) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return line_scan::Avx2FindLineBreak(p, end);
#endif
  return line_scan::Sse2FindLineBreak(p, end);
}

// Whether a Ctrl-Z ends a line and the text, or is a byte like any other (typed at the
// keyboard, or within the line that a Ctrl-Z ended).
enum class CtrlZ { kEndsText, kText };

inline const char* FindLineBreak(const char* p, const char* end, CtrlZ ctrl_z) {
  if (ctrl_z == CtrlZ::kEndsText) return FindLineBreak(p, end);
  while (p < end && !IsCrLf(*p)) ++p;
  return p;
}

// What one byte is to the line it is in, given the bytes before it.
enum class LineByte {
  kText,      // a byte of the line (a Ctrl-Z too: who reads text checks for it)
  kLineEnd,   // ends the line: a CR, or a LF that follows no CR
  kEndsCrLf,  // the LF of a CR LF, whose CR ended the line already
};

class LineEnds {
 public:
  // For a reader that takes a byte at a time.
  LineByte Take(char c) {
    const bool after_cr = after_cr_;
    after_cr_ = c == '\r';
    if (c == '\r') return LineByte::kLineEnd;
    if (c == '\n') return after_cr ? LineByte::kEndsCrLf : LineByte::kLineEnd;
    return LineByte::kText;
  }

  // For a reader of pieces: the line ended at `at`, a line break in `bytes`. Returns where the
  // next line starts: after the break, and after the LF of a CR LF when it is there; a CR at
  // the end of the piece leaves its LF, if one comes, to the next piece. A Ctrl-Z stays: the
  // text ends there.
  std::size_t EndLine(std::string_view bytes, std::size_t at) {
    after_cr_ = false;
    const char c = bytes[at];
    if (c == kCtrlZ) return at;
    if (c == '\r') {
      if (at + 1 == bytes.size()) {
        after_cr_ = true;
        return at + 1;
      }
      return bytes[at + 1] == '\n' ? at + 2 : at + 1;
    }
    return at + 1;
  }
  // How many bytes at the start of the next piece still belong to the line end before it
  // (the LF after a CR that ended the last piece): 0 or 1. Settles the question.
  std::size_t Settle(std::string_view next) {
    if (!after_cr_ || next.empty()) return 0;
    after_cr_ = false;
    return next.front() == '\n' ? 1 : 0;
  }

  bool after_cr() const { return after_cr_; }
  void Forget() { after_cr_ = false; }

 private:
  bool after_cr_ = false;
};

}  // namespace base
