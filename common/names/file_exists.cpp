#include "file_exists.hpp"

#include "dos_names.hpp"

namespace dos {

bool FileExists(std::string_view dos_name) {
  if (dos_name.empty()) return true;
  return IsReadableRegularFile(ResolveDosName(dos_name));
}

}  // namespace dos
