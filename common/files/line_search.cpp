#include "line_search.hpp"

#include <cstring>

#include "case_fold.hpp"
#include "folded_search.hpp"
#include "line_breaks.hpp"
#include "short_string.hpp"

namespace dos {
namespace {

bool HoldsLineBreak(std::string_view text) {
  for (char c : text)
    if (IsLineBreak(c)) return true;
  return false;
}

// What the file lends, and how much of it a search has looked at. The file stands at a line's
// start when a search begins; when more must be read, the search keeps only the bytes it still
// needs, so `first_starts_line` tells whether bytes[0] is that line start or only a byte kept
// before the places still to be looked at.
struct Window {
  std::string_view bytes;
  std::size_t next = 0;  // the first place not looked at yet
  bool first_starts_line = true;
  bool final = false;  // nothing more can be read: the file ends after these bytes

  // Takes what the file lends now: false at the end of the file, which a Ctrl-Z at the line
  // the search began at is too (it stays).
  bool Look(TextFile& file, const SourcePlace& where) {
    bytes = file.Peek(where);
    final = final || file.LendsAll();
    return !bytes.empty() && !(next == 0 && bytes[0] == kCtrlZ);
  }
  // The first Ctrl-Z in bytes [from, to), or `to`.
  std::size_t CtrlZ(std::size_t from, std::size_t to) const {
    const void* z = from < to ? std::memchr(bytes.data() + from, kCtrlZ, to - from) : nullptr;
    return z != nullptr ? static_cast<std::size_t>(static_cast<const char*>(z) - bytes.data())
                        : to;
  }
  // Nothing matched: the file is left at `at`, its end or a Ctrl-Z (which stays).
  static bool EndAt(TextFile& file, std::size_t at) {
    file.Consume(at);
    return false;
  }
  bool StartsLine(std::size_t s) const {
    return s > 0 ? IsCrLf(bytes[s - 1]) : first_starts_line;
  }
  // Gives up the bytes before the last `needed` before `next`, then reads more after the rest.
  void ReadMore(TextFile& file, std::size_t needed, const SourcePlace& where) {
    const std::size_t drop = next > needed ? next - needed : 0;
    file.Consume(drop);
    next -= drop;
    first_starts_line = first_starts_line && drop == 0;
    final = !file.PeekMore(where);
  }
};

}  // namespace

bool SkipPastFoldedLine(TextFile& file, std::string_view upper_name, SourcePlace where) {
  const std::size_t length = upper_name.size();
  // The empty name, one as long as a kept line or one that no line can hold: line by line.
  if (length == 0 || length >= kMaxStringLength || HoldsLineBreak(upper_name)) {
    while (!file.Eof(where))
      if (EqualFolded(file.ReadLineView(where), upper_name)) return true;
    return false;
  }
  Window w;
  while (w.Look(file, where)) {
    const char* const data = w.bytes.data();
    const std::size_t size = w.bytes.size();
    if (w.next == 0) {  // the line the file stands at: no line break before it to find it by
      if (size > length) {
        if (IsLineBreak(data[length]) && StartsWithFolded(data, upper_name)) {
          file.ConsumeLine(length);
          return true;
        }
        w.next = 1;
      }
    }
    const std::size_t hi = size > length ? size - length : 0;
    if (w.next != 0 && w.next < hi) {
      const std::size_t found = FindFolded<FoldedMatch::kWholeLine>(data, w.next, hi, upper_name);
      if (found < hi) {
        if (data[found] == kCtrlZ) return w.EndAt(file, found);
        file.ConsumeLine(found + length);  // a Ctrl-Z that ends the line stays
        return true;
      }
      w.next = hi;
    }
    if (w.final) {
      // The places left have too few bytes after them for the name and a line break: only a
      // last line that the end of the file ends can still be the name, when no Ctrl-Z (which
      // the search need not have reported) came before it.
      for (std::size_t s = w.next; s < size; ++s) {
        if (data[s] == kCtrlZ) return w.EndAt(file, s);
        if (s + length == size && w.StartsLine(s) && StartsWithFolded(data + s, upper_name)) {
          if (const std::size_t z = w.CtrlZ(0, s); z < s) return w.EndAt(file, z);
          file.Consume(size);
          return true;
        }
      }
      return w.EndAt(file, size);
    }
    // The places from `next` on need the bytes that follow, and the one before them.
    if (const std::size_t z = w.CtrlZ(0, size); z < size) return w.EndAt(file, z);
    w.ReadMore(file, 1, where);
  }
  return false;
}

bool SkipToFoldedPrefix(TextFile& file, std::string_view upper_prefix, SourcePlace where) {
  const std::size_t length = upper_prefix.size();
  if (length == 0) return !file.Eof(where);
  if (length > kMaxStringLength || HoldsLineBreak(upper_prefix)) {  // no line holds it
    while (!file.Eof(where)) file.SkipLine(where);
    return false;
  }
  Window w;
  while (w.Look(file, where)) {
    const char* const data = w.bytes.data();
    const std::size_t size = w.bytes.size();
    if (w.next == 0) {  // the line the file stands at: no line break before it to find it by
      if (size >= length) {
        if (StartsWithFolded(data, upper_prefix)) return true;
        w.next = 1;
      } else if (w.final) {
        w.next = 1;  // too short, and nothing follows it
      }
    }
    const std::size_t hi = size >= length ? size - length + 1 : 0;
    if (w.next != 0 && w.next < hi) {
      const std::size_t found =
          FindFolded<FoldedMatch::kLineStart>(data, w.next, hi, upper_prefix);
      if (found < hi) {
        if (data[found] == kCtrlZ) return w.EndAt(file, found);
        file.Consume(found);
        return true;
      }
      w.next = hi;
    }
    // No place left has room for the prefix; the file ends at its end or at a Ctrl-Z.
    if (w.final) return w.EndAt(file, w.CtrlZ(w.next, size));
    if (const std::size_t z = w.CtrlZ(0, size); z < size) return w.EndAt(file, z);
    w.ReadMore(file, 1, where);  // a line start needs the byte before it
  }
  return false;
}

}  // namespace dos
