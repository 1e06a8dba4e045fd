// Searching a text file for a line by its text, letter case ignored, for programs that read a
// file from its start again and again (pairpick's lookup, listdesc's listings). Both read on
// from where the file stands, exactly as reading it line by line with ReadLineView and
// comparing each line would, but look at the bytes the file lends (TextFile::Peek) many lines
// at a time.
#pragma once

#include <string_view>

#include "source_place.hpp"
#include "text_file.hpp"

namespace dos {

// Reads lines until one that, with its letters a to z upper-cased, equals `upper_name` (which
// holds no lower-case letter; a line is compared as its first 255 bytes, as ReadLine keeps
// them): true when one was read, false at the end of the file.
bool SkipPastFoldedLine(TextFile& file, std::string_view upper_name,
                        SourcePlace where = SourcePlace::current());

// Reads on to the first line whose first bytes, with a to z upper-cased, equal `upper_prefix`
// (no lower-case letters): true with that line next to be read, false at the end of the file.
// A line shorter than the prefix does not match; the empty prefix matches the next line.
bool SkipToFoldedPrefix(TextFile& file, std::string_view upper_prefix,
                        SourcePlace where = SourcePlace::current());

}  // namespace dos
