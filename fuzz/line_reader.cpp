// The line reader against its byte-at-a-time model, with the data placed at any distance from
// the reader's buffer boundary and lines, end-of-file tests and numbers read in any order.
//
// Input: byte 0 bit 7 puts a filler first, bytes 0-1 choose its distance to the boundary,
// byte 0 bit 6 reads the file in pieces instead of through a mapping, bit 5 searches without
// AVX2, bit 4 without AVX-512;
// byte 2 seeds the order of operations; the rest is the file. The searches look for the
// file's first line (after the filler), upper-cased, or for a line of 255 bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_file.hpp"
#include "folded_search.hpp"
#include "line_search.hpp"
#include "reader_model.hpp"
#include "text_file.hpp"

namespace {

std::string FileBytes(const std::uint8_t* data, std::size_t size) {
  std::string bytes;
  if (data[0] & 0x80) {
    const std::size_t before_boundary = ((data[0] & 0x03u) << 8) | data[1];
    bytes = fuzzing::Filler(fuzzing::kReaderBuffer - before_boundary);
  }
  bytes.append(reinterpret_cast<const char*>(data) + 3, size - 3);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::string bytes = FileBytes(data, size);
  dos::TextFile::AllowMapping((data[0] & 0x40) == 0);  // mapped, or read through the buffer
  dos::Avx2Allowed() = (data[0] & 0x20) == 0;
  dos::Avx512Allowed() = (data[0] & 0x10) == 0;
  dos::TextFile file;
  file.Assign(fuzzing::ScratchFile(bytes));
  file.Reset();
  fuzzing::RemoveScratch();
  fuzzing::ReaderModel model(bytes);
  std::string name = fuzzing::ReaderModel(std::string_view(bytes).substr(bytes.size() + 3 - size))
                         .ReadLine();
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (data[2] & 1) name.assign(255, 'X');

  std::uint32_t state = data[2] * 2654435761u + 1;
  // Until the end of the input, and a few operations past it.
  for (int after_end = 0; after_end < 6; after_end += model.AtEnd() ? 1 : 0) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    switch (state % 6) {
      case 5: {
        const std::string prefix = name.substr(0, (state >> 8) % (name.size() + 1));
        if (dos::SkipToFoldedPrefix(file, prefix) != model.SkipToFoldedPrefix(prefix)) std::abort();
        break;
      }
      case 4:
        if (dos::SkipPastFoldedLine(file, name) != model.SkipPastFoldedLine(name)) std::abort();
        break;
      case 0:
      case 1:
        if (file.ReadLineView() != model.ReadLine()) std::abort();
        break;
      case 2:
        if (file.Eof() != model.Eof()) std::abort();
        break;
      default: {
        fuzzing::ReaderModel probe = model;
        long expected = 0;
        if (!probe.ReadNumber(&expected)) break;  // the reader would stop with 106
        model = probe;
        if (file.ReadNumber() != expected) std::abort();
      }
    }
  }
  file.Close();
  return 0;
}
