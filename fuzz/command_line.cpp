// The interpreter's command line on any bytes, and the copier's copy command read back by it.
// Any line parses without reaching past a table; a word never keeps a double quote; and a
// copy command that the builder accepts, whatever the two names, reads back as exactly
// "copy", the source, the destination and "> USE.TXT".
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "board/copy_command_tail.hpp"
#include "command_line.hpp"

namespace {

command::CommandLine parsed;

void CheckAnyLine(std::string_view line) {
  const command::ParseResult result = command::ParseLine(line, parsed);
  if (result != command::ParseResult::kOk) return;
  if (parsed.word_count > command::kMaxWords || parsed.redirect_count > command::kMaxWords)
    std::abort();
  if (line.size() <= run::kMaxCommandTail && parsed.word_count + parsed.redirect_count > 63)
    std::abort();
  for (std::size_t i = 0; i < parsed.word_count; ++i)
    if (parsed.words[i].view().find('"') != std::string_view::npos) std::abort();
  for (std::size_t i = 0; i < parsed.redirect_count; ++i)
    if (parsed.redirects[i].target.view().find('"') != std::string_view::npos) std::abort();
}

void CheckCopyTail(std::string_view source, std::string_view destination) {
  const board::CopyTail tail = board::BuildCopyTail(source, destination);
  if (!tail.ok()) {
    // Refused only for a reason: a name that is not safe, or a tail too long to pass.
    const bool unsafe_source = !board::IsSafeInCommandLine(source);
    const bool unsafe_destination = !board::IsSafeInCommandLine(destination);
    if (tail.problem == board::CopyTailProblem::kUnsafeSource && !unsafe_source) std::abort();
    if (tail.problem == board::CopyTailProblem::kUnsafeDestination && !unsafe_destination)
      std::abort();
    if (tail.problem == board::CopyTailProblem::kTooLong && (unsafe_source || unsafe_destination))
      std::abort();
    return;
  }
  const std::string_view text = tail.text.view();
  if (text.size() > run::kMaxCommandTail || text.substr(0, 3) != "/c ") std::abort();
  if (command::ParseLine(text.substr(3), parsed) != command::ParseResult::kOk) std::abort();
  if (parsed.word_count != 3 || parsed.words[0].view() != "copy" ||
      parsed.words[1].view() != source || parsed.words[2].view() != destination)
    std::abort();
  if (parsed.redirect_count != 1 || parsed.redirects[0].kind != command::RedirectKind::kCreate ||
      parsed.redirects[0].target.view() != board::kCopyOutputFile)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckAnyLine(bytes);
  // The first NUL splits the input into the two names of a copy.
  const std::size_t split = bytes.find('\0');
  if (split != std::string_view::npos)
    CheckCopyTail(bytes.substr(0, split), bytes.substr(split + 1));
  return 0;
}
