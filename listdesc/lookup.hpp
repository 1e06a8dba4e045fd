// The description lookup: which listing file holds a directory's entries, and copying one
// file's entry from it into the letter. Neither keeps anything between calls: the index and
// the listing are read from their start each time, so an edit made between two runs, or a
// listing that is replaced while the board runs, is always seen.
#pragma once

#include <string_view>

#include "short_string.hpp"
#include "text_file.hpp"

namespace listdesc {

// The path on the line after the last line of "finddsc.drs" that equals `directory`, letter
// case ignored; "NONE" when no line does. The whole index is read every time.
dos::String255 FindListingPath(std::string_view directory);

// Shows the listing path on the screen, then appends to `letter` the first entry of that
// listing whose line begins with `name` (letter case ignored) and the lines after it that
// begin with a blank. An entry that is not there adds nothing.
void CopyDescription(dos::TextFile& letter, std::string_view listing_path, std::string_view name);

}  // namespace listdesc
