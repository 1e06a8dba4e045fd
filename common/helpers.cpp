/*
 * Upper-cases text, tests for files and opens logs for adding; AppendOrCreate lets FileExists
 * choose between Append and Rewrite.
 */
#include "helpers.hpp"

#include "dos_names.hpp"

namespace dos {

String255 UpStr(std::string_view text) {
  String255 result(text);
  for (std::size_t i = 0; i < result.size(); ++i) result[i] = FoldCase(result[i]);
  return result;
}

bool FileExists(std::string_view dos_name) {
  // Tested before resolving, so the empty name never reaches ResolveDosName.
  if (dos_name.empty()) return true;
  return IsReadableRegularFile(ResolveDosName(dos_name));
}

void AppendOrCreate(TextFile& file, std::string_view dos_name, SourcePlace where) {
  file.Assign(dos_name);
  if (FileExists(dos_name)) {
    file.Append(where);
  } else {
    file.WriteWhole();  // a file made anew is there only once complete
    file.Rewrite(where);
  }
}

}  // namespace dos
