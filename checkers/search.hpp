// Searching one directory for every kept order line and recording the hits.
#pragma once

#include <string_view>

#include "board/missing_drive.hpp"
#include "files/text_file.hpp"
#include "order.hpp"

namespace checkers {

// Looks each kept line up as `prefix` joined to the line (cut to 255 characters). A hit shows
// "F" on the progress line, sets the line's flag and adds the pair (the line, `where`) to the
// found list. The caller has written the progress line's start. A directory on a drive that
// is not there is named on the screen, once per drive (once in `notes`), with the variable
// to set.
void SearchDirectory(console::Console& screen, files::RunContext& run, Order& order,
                     std::string_view prefix, std::string_view where, files::TextFile& found_list,
                     board::MissingDriveNotes& notes);

}  // namespace checkers
