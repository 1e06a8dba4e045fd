#include "append_or_create.hpp"

#include "file_exists.hpp"

namespace dos {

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
