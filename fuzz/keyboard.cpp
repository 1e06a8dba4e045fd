// The keyboard decoder on any stream of key bytes, with a pause (no further byte) wherever the
// input holds the byte 0xFF twice in a row, and the plain line reader on any input. Keys are
// complete and few: at most two per byte, a character only with its code; a line holds at most
// 126 characters and no line end.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/keyboard.hpp"
#include "fuzz_file.hpp"

namespace {

void Drain(console::KeyDecoder& decoder, int most) {
  console::Key key;
  int taken = 0;
  while (decoder.Next(key)) {
    if (++taken > most) std::abort();
    switch (key.kind) {
      case console::KeyKind::kCharacter:
      case console::KeyKind::kEnter:
      case console::KeyKind::kBackspace:
      case console::KeyKind::kBreak:
      case console::KeyKind::kEndOfFile: break;
      default: std::abort();
    }
    if (key.kind != console::KeyKind::kCharacter && key.character != 0) std::abort();
  }
}

void CheckDecoder(std::string_view bytes) {
  console::KeyDecoder decoder;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0xFF && i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) == 0xFF) {
      ++i;
      const bool waiting = decoder.WaitingAfterEscape();
      decoder.Timeout();
      if (!waiting) {
        console::Key key;
        if (decoder.Next(key)) std::abort();  // a pause alone makes no key
      }
      Drain(decoder, 1);
      continue;
    }
    decoder.Feed(byte);
    Drain(decoder, 2);
  }
}

void CheckPlainLines(std::string_view bytes) {
  const std::string& name = fuzzing::ScratchFile(bytes);
  const int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  std::size_t line_ends = 0;
  for (const char c : bytes) line_ends += c == '\n' || c == '\r';
  base::String255 line;
  std::size_t lines = 0;
  files::StandardInput input;  // read from the scratch file, as the keyboard reads descriptor 0
  while (console::ReadPlainLine(input, fd, line)) {
    if (++lines > line_ends + 1) std::abort();
    if (line.size() > console::kMaxTypedLine) std::abort();
    if (line.view().find_first_of("\r\n") != std::string_view::npos) std::abort();
  }
  ::close(fd);
  fuzzing::RemoveScratch();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckDecoder(bytes);
  CheckPlainLines(bytes);
  return 0;
}
