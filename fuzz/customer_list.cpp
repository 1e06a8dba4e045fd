// The readers of "files.lst" on any line, and every line the copier writes read back: the
// name is at most 12 characters without trailing blanks, the directory never holds the "]"
// that ends it, and a written file line gives back its directory and its name as listed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/upper_case.hpp"
#include "board/customer_list.hpp"

namespace {

void CheckAnyLine(std::string_view line) {
  const auto name = board::customer_list::FileName(line);
  if (name.size() > board::customer_list::kReadNameColumns) std::abort();
  if (!name.empty() && name.view().back() == ' ') std::abort();
  if (line.substr(0, name.size()) != name.view()) std::abort();
  const auto directory = board::customer_list::Directory(line);
  if (directory.view().find(']') != std::string_view::npos) std::abort();
  if (board::customer_list::IsSeparator(line) != (!line.empty() && line[0] == '-')) std::abort();
}

void CheckWrittenLine(std::string_view name, std::string_view directory, unsigned disk) {
  if (name.size() > 15 || directory.size() > 40) return;  // the order's widths
  const base::String255 line = board::customer_list::FileLine(name, directory, disk);
  const std::string upper(base::UpStr(name).view());
  if (line.view().substr(0, upper.size()) != upper) std::abort();
  std::string listed = upper.substr(0, board::customer_list::kReadNameColumns);
  while (!listed.empty() && listed.back() == ' ') listed.pop_back();
  if (board::customer_list::FileName(line.view()).view() != listed) std::abort();
  if (directory.find(']') == std::string_view::npos &&
      board::customer_list::Directory(line.view()).view() != directory)
    std::abort();
  const std::string tail = "]  is on disk #" + std::to_string(disk);
  if (line.view().substr(line.size() - tail.size()) != tail) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckAnyLine(bytes.substr(0, 255));
  // Name, NUL, directory, and the last byte as the disk number.
  const std::size_t split = bytes.find('\0');
  if (split != std::string_view::npos && size > split + 1) {
    const std::string_view rest = bytes.substr(split + 1);
    CheckWrittenLine(bytes.substr(0, split), rest.substr(0, rest.size() - 1),
                     static_cast<unsigned char>(rest.back()));
  }
  return 0;
}
