// The description lookup: which listing file holds a directory's entries, and copying the
// entries of a directory group's files from it into the letter. Nothing is kept between
// calls: the index is read from its start at each change of directory and a listing once for
// each group of file lines, so an edit made between two runs, or a listing that is replaced
// while the board runs, is always seen.
#pragma once

#include <string_view>
#include <vector>

#include "base/short_string.hpp"
#include "board/customer_list.hpp"
#include "console/console.hpp"
#include "files/run_context.hpp"
#include "files/text_file.hpp"

namespace listdesc {

using FileName = base::ShortString<board::customer_list::kReadNameColumns>;

// The description letter, made before any listing is read.
inline constexpr std::string_view kLetterName = "files.dsc";

// The path on the line after the last line of "finddsc.drs" that equals `directory`, letter
// case ignored; "NONE" when no line does. The whole index is read every time.
base::String255 FindListingPath(files::RunContext& run, std::string_view directory);

// For each of `names` in turn: shows the listing path on the screen, then appends to `letter`
// the first entry of that listing whose line begins with the name (letter case ignored) and
// the lines after it that begin with a blank. A name whose entry is not there adds nothing.
// A listing that is the letter itself, however spelled, is the letter being written: empty.
// The listing is read once for all the names, no further than the last entry they need, and
// each entry is written as soon as the ones before it are.
void CopyDescriptions(console::Console& screen, files::RunContext& run, files::TextFile& letter,
                      std::string_view listing_path, const std::vector<FileName>& names);

}  // namespace listdesc
