// The line reader against its byte-at-a-time model, with the data placed at any distance from
// the reader's buffer boundary and lines, end-of-file tests and numbers read in any order.
//
// Input: byte 0 bit 7 puts a filler first, bytes 0-1 choose its distance to the boundary,
// byte 2 seeds the order of operations; the rest is the file. The one-pass reader takes a
// few lines at a time, as many as the operation's seed says.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/run_context.hpp"
#include "files/text_file.hpp"
#include "fuzz_file.hpp"
#include "reader_model.hpp"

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
  files::RunContext run;
  if (size < 3) return 0;
  const std::string bytes = FileBytes(data, size);
  files::TextFile file;
  file.Assign(run, fuzzing::ScratchFile(bytes));
  file.Reset();
  fuzzing::RemoveScratch();
  fuzzing::ReaderModel model(bytes);
  std::uint32_t state = data[2] * 2654435761u + 1;
  // Until the end of the input, and a few operations past it.
  for (int after_end = 0; after_end < 6; after_end += model.AtEnd() ? 1 : 0) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    switch (state % 6) {
      case 4:
      case 5: {
        const std::size_t wanted = 1 + (state >> 8) % 7;
        std::size_t taken = 0;
        bool same = true;
        files::ForEachLine(file, [&](std::string_view line) {
          same = same && !model.Eof() && line == model.ReadLine();
          return ++taken < wanted;
        });
        // Fewer lines only at the end of the file.
        if (!same || (taken < wanted && !model.Eof())) std::abort();
        break;
      }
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
