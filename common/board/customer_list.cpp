/*
 * Writes the list line by line to the text file it is given and takes such lines apart again by
 * column. A writer calls for the heading, then a separator and the file lines of each floppy, then
 * the closing, which also ends its use of the file.
 */
#include "board/customer_list.hpp"

#include <algorithm>

#include "base/upper_case.hpp"
#include "files/text_file.hpp"
#include "run/dos_system.hpp"

namespace board::customer_list {

base::String255 FileLine(std::string_view name, std::string_view directory, unsigned disk) {
  base::String255 line = base::UpStr(name);
  // Pads a short name to 20 but leaves a longer one whole, where a plain resize(20) would cut it.
  line.resize(std::max(line.size(), kNameField));
  line.append(" [Dir ");
  line.append(directory);
  line.append("]  is on disk #");
  line.append(run::IntToText(disk));
  return line;
}

void WriteHeading(files::TextFile& list) {
  for (const std::string_view line : kHeading) list.WriteLine(line);
}

void WriteSeparator(files::TextFile& list) { list.WriteLine(kSeparator); }

void WriteFileLine(files::TextFile& list, std::string_view name, std::string_view directory,
                   unsigned disk) {
  list.WriteLine(FileLine(name, directory, disk));
}

void WriteClosing(files::TextFile& list) {
  list.WriteLine(kSeparator);
  list.Close();
}

// The empty test comes first because front() needs a character.
bool IsSeparator(std::string_view line) { return !line.empty() && line.front() == '-'; }

base::ShortString<kReadNameColumns> FileName(std::string_view line) {
  std::string_view name = line.substr(0, std::min(line.size(), kReadNameColumns));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

base::String255 Directory(std::string_view line) {
  if (line.size() < kDirectoryColumn) return {};
  // The "]" that ends the field is looked for from the field on: a "]" in the name (a host
  // file may have one) must not take the directory away.
  const std::size_t bracket = line.find(']', kDirectoryColumn - 1);  // 0-based
  if (bracket == std::string_view::npos) return {};
  // With the header's sample line the "]" is at index 28, so 28 - 26 = 2 characters are taken:
  // "12".
  return line.substr(kDirectoryColumn - 1, bracket - (kDirectoryColumn - 1));
}

}  // namespace board::customer_list
