// The directory-list parser and readers on any bytes: nothing is stored outside entries 1 to
// 110, every stored entry is the path of its own number, and a line's fields are read at their
// columns whatever its length.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/dir_list.hpp"
#include "files/run_context.hpp"
#include "fuzz_file.hpp"

namespace {

template <std::size_t Width>
void CheckTable(const board::DirPathTable<Width>& table, int last_clean) {
  if (last_clean < -99 || last_clean > 999) std::abort();
  if (!table.Path(0).empty() || !table.Path(111).empty() || !table.Path(-1).empty()) std::abort();
  for (std::size_t number = 1; number <= board::kDirectoryCount; ++number) {
    const std::string_view path = table.Path(static_cast<long>(number));
    if (path.empty()) continue;
    const base::ShortString<Width> expected =
        board::DirectoryPath(path[0], static_cast<long>(number));
    if (path != expected.view()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  files::RunContext run;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const board::DirListLine line = board::ParseDirListLine(bytes.substr(0, 300));
  if (!line.names_first && (line.first != 0 || line.second != 0)) std::abort();
  if ((!line.first_ok && line.first != 0) || (!line.second_ok && line.second != 0)) std::abort();
  if (line.first > 99 || line.first < -9 || line.second > 999 || line.second < -99) std::abort();

  const std::string& name = fuzzing::ScratchFile(bytes);
  board::DirPathTable<10> narrow;
  CheckTable(narrow, board::ReadDirList(run, name, narrow));
  board::DirPathTable<15> wide;
  CheckTable(wide, board::ReadDirList(run, name, wide));
  fuzzing::RemoveScratch();
  for (std::size_t number = 1; number <= board::kDirectoryCount; ++number)
    if (narrow.Path(static_cast<long>(number)) != wide.Path(static_cast<long>(number)))
      std::abort();
  return 0;
}
