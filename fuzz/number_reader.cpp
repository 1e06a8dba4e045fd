// The number reader and the text-to-integer conversion.
//
// ReadNumber against the model over a file of words (it stops the program on a word that is
// no number, so the model decides where to stop); Val against its rule: leading blanks, an
// optional sign, digits and nothing else, 0 and a position in the text on failure.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/run_context.hpp"
#include "files/text_file.hpp"
#include "fuzz_file.hpp"
#include "reader_model.hpp"
#include "run/dos_system.hpp"

namespace {

void CheckVal(std::string_view text) {
  const run::Conversion got = run::Val(text);
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) i = text.size();
  std::string_view rest = text.substr(i);
  if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
  long expected = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), expected);
  const bool fits = ec == std::errc() && end == rest.data() + rest.size() && !rest.empty() &&
                    (rest[0] != '-' || rest.size() > 1) && text.substr(i, 2) != "+-" &&
                    expected <= 2147483647L && expected >= -2147483647L;
  if (fits != got.ok()) std::abort();
  if (fits && got.value != expected) std::abort();
  if (!fits && (got.value != 0 || got.error_position < 1 || got.error_position > text.size() + 1))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  files::RunContext run;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckVal(bytes.substr(0, 40));

  files::TextFile file;
  file.Assign(run, fuzzing::ScratchFile(bytes));
  file.Reset();
  fuzzing::RemoveScratch();
  fuzzing::ReaderModel model(bytes);
  for (int after_end = 0; after_end < 3; after_end += model.AtEnd() ? 1 : 0) {
    long expected = 0;
    if (!model.ReadNumber(&expected)) break;  // the reader would stop with 106 here
    if (file.ReadNumber() != expected) std::abort();
    if (file.Eof() != model.Eof()) std::abort();
  }
  file.Close();
  return 0;
}
