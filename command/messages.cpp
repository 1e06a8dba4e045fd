#include "messages.hpp"

#include "text_file.hpp"

namespace command {
namespace {
dos::TextFile output;  // the empty name: standard output
}

void Say(std::string_view text, std::string_view more) {
  if (!output.is_open()) output.Rewrite();
  output.Write(text);
  output.WriteLine(more);
}

}  // namespace command
