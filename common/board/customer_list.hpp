// "files.lst", the customer's list of what went onto which floppy: the copier writes it and
// listdesc reads it, so its layout lives here once.
//
// Seven heading lines (a short letter and two empty lines), then for every floppy a line of 64
// "-" followed by one line per copied file, and the same line of "-" closing the list:
//
//   GAME.ZIP             [Dir 12]  is on disk #1
//
// the name upper-cased in a field of 20, " [Dir ", the directory from column 27 up to the
// "]", then "]  is on disk #" and the disk number.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/short_string.hpp"
#include "files/text_file.hpp"

namespace board::customer_list {

inline constexpr std::string_view kFileName = "files.lst";

inline constexpr std::array<std::string_view, 7> kHeading = {
    "These are the files you ordered from the Skyport 4 BBS",
    "that we could find with the names and directory numbers",
    "that you supplied us with. In some cases we may have sub-",
    "stituted files of one kind with another of the same kind ",
    "if we could not find the one you mentioned. Enjoy and thanks!",
    "",
    "",
};

inline constexpr std::string_view kSeparator =
    "----------------------------------------------------------------";
static_assert(kSeparator.size() == 64);

inline constexpr std::size_t kNameField = 20;
inline constexpr std::size_t kDirectoryColumn = 27;
// The reader takes the file name from the first 12 columns (a DOS name, 8 + "." + 3).
inline constexpr std::size_t kReadNameColumns = 12;
// The heading and the first floppy's separator, which a reader passes over.
inline constexpr int kLinesBeforeFirstFile = 8;

// The line of one copied file; `directory` is the number or the path as text.
base::String255 FileLine(std::string_view name, std::string_view directory, unsigned disk);

// The writer's four steps. Each line reaches the disk as it is written.
void WriteHeading(files::TextFile& list);
void WriteSeparator(files::TextFile& list);
void WriteFileLine(files::TextFile& list, std::string_view name, std::string_view directory,
                   unsigned disk);
void WriteClosing(files::TextFile& list);  // the closing line, then the file is closed

// The reader's fields.
bool IsSeparator(std::string_view line);  // any line that starts with "-"
// Columns 1 to 12, trailing blanks removed.
base::ShortString<kReadNameColumns> FileName(std::string_view line);
// Column 27 up to just before the first "]" from column 27 on; empty without one.
base::String255 Directory(std::string_view line);

}  // namespace board::customer_list
