#include "messages.hpp"

#include <unistd.h>

#include "printable_text.hpp"
#include "text_file.hpp"

namespace command {
namespace {
dos::TextFile output;  // the empty name: standard output
}

void Say(std::string_view text, std::string_view more) {
  if (!output.is_open()) output.Rewrite();
  // A name from an order must not act on the operator's terminal; a file ("USE.TXT") gets
  // the bytes as they are.
  if (::isatty(STDOUT_FILENO)) {
    output.Write(dos::PrintableText(text));
    output.WriteLine(dos::PrintableText(more));
    return;
  }
  output.Write(text);
  output.WriteLine(more);
}

}  // namespace command
