// The checkers' two lists on any bytes, against the byte-at-a-time model: the caller's order
// keeps every line of 3 characters or more, cut to 255, in file order, and "FINDSPC.DRS" keeps
// every line, an empty one too, cut to 15. A list too long is refused, as the model says.
//
// Input: the order, NUL, FINDSPC.DRS.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "files/run_context.hpp"
#include "fuzz_file.hpp"
#include "listed_dirs.hpp"
#include "order.hpp"
#include "quiet_console.hpp"
#include "reader_model.hpp"

namespace {

const fuzzing::QuietConsole* console_output = nullptr;
checkers::Order order;
checkers::ListedDirTable listed_dirs;

// The lines kept, or false when the list would be refused (a line after `capacity` kept).
bool ModelLines(std::string_view bytes, std::size_t shortest, std::size_t width,
                std::size_t capacity, std::vector<std::string>& kept) {
  fuzzing::ReaderModel model(bytes);
  while (!model.Eof()) {
    if (kept.size() == capacity) return false;
    const std::string line = model.ReadLine();
    if (line.size() >= shortest) kept.push_back(line.substr(0, width));
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const fuzzing::QuietConsole quiet("fuzz_checker_lists");
  console_output = &quiet;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  files::RunContext run;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find('\0');
  const std::string_view order_bytes = bytes.substr(0, split);
  const std::string_view dirs_bytes =
      split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);

  std::vector<std::string> order_lines;
  const bool order_fits =
      ModelLines(order_bytes, checkers::kShortestName, 255, checkers::kMaxOrderLines, order_lines);
  console_output->Quiet();
  const bool order_taken = checkers::LoadOrder(run, order, fuzzing::ScratchFile(order_bytes));
  console_output->Loud();
  if (order_taken != order_fits) std::abort();
  if (order_taken) {
    if (order.count() != order_lines.size()) std::abort();
    for (std::size_t i = 1; i <= order.count(); ++i) {
      if (order.At(i).name.view() != order_lines[i - 1] || order.At(i).found) std::abort();
    }
  }

  std::vector<std::string> dir_lines;
  const bool dirs_fit = ModelLines(dirs_bytes, 0, 15, checkers::kMaxListedDirs, dir_lines);
  const bool dirs_taken =
      checkers::LoadListedDirs(run, listed_dirs, fuzzing::ScratchFile(dirs_bytes));
  if (dirs_taken != dirs_fit) std::abort();
  if (dirs_taken) {
    if (listed_dirs.count() != dir_lines.size()) std::abort();
    for (std::size_t i = 1; i <= listed_dirs.count(); ++i)
      if (listed_dirs.At(i).view() != dir_lines[i - 1]) std::abort();
  }
  fuzzing::RemoveScratch();
  return 0;
}
