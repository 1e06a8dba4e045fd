// files.lst as a customer receives it, written out here once for every suite that checks the
// bytes: the seven heading lines and a list line, column by column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

inline const std::vector<std::string> kCustomerListHeading = {
    "These are the files you ordered from the Skyport 4 BBS",
    "that we could find with the names and directory numbers",
    "that you supplied us with. In some cases we may have sub-",
    "stituted files of one kind with another of the same kind ",
    "if we could not find the one you mentioned. Enjoy and thanks!",
    "",
    "",
};

// The name 20 wide, " [Dir ", the directory as text, "]  is on disk #", the disk.
inline std::string CustomerListLine(std::string_view name, std::string_view directory, int disk) {
  std::string line(name);
  if (line.size() < 20) line.append(20 - line.size(), ' ');
  line += " [Dir ";
  line += directory;
  line += "]  is on disk #";
  return line + std::to_string(disk);
}

}  // namespace testing_support
