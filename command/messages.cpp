#include "messages.hpp"

#include <unistd.h>

#include <cstring>
#include <string>

#include "base/printable_text.hpp"
#include "host/system_calls.hpp"
#include "host/write_all.hpp"
#include "run/run_error.hpp"

namespace command {

void Say(std::string_view text, std::string_view more) {
  // A name from an order must not act on the operator's terminal; a file ("USE.TXT") gets
  // the bytes as they are.
  const bool terminal = host::Isatty(STDOUT_FILENO);
  std::string line = terminal ? base::PrintableText(text) : std::string(text);
  line += terminal ? base::PrintableText(more) : std::string(more);
  line += "\r\n";
  const host::WriteOutcome wrote = host::WriteAll(STDOUT_FILENO, line);
  if (wrote.complete) return;
  // The exit code says what the command did: a message that could not be written does not
  // undo a copy that arrived. It is told where the operator sees it.
  std::string note(run::ProgramName());
  note += ": cannot write \"";
  note += base::PrintableText(std::string(text) + std::string(more));
  note += "\" to standard output: ";
  note += wrote.error != 0 ? std::strerror(wrote.error) : "write incomplete";
  note += '\n';
  host::WriteAll(STDERR_FILENO, note);
}

void Explain(std::string_view reason) {
  std::string line(run::ProgramName());
  line += ": ";
  line += base::PrintableText(reason);
  line += '\n';
  host::WriteAll(STDERR_FILENO, line);
}

}  // namespace command
