// A copy onto or off a FAT volume (an image file or a floppy device named by a drive's
// variable, or by the slot link it names), through mtools.
//
// The messages and exit codes are those of a copy between directories. The copy onto the
// volume is written under a temporary 8.3 name (~CPxxxxx.$$$) in the destination directory,
// then renamed to its own name, so a failed copy (a full disk above all) never leaves a file
// under the destination name, and a file it was to replace stays whole until the new one is;
// the volume is flushed to its medium before the copy counts as done. Names put on the volume
// are 8.3 and in capitals; a name that is not is refused, and USE.TXT says why.
#pragma once

#include <optional>
#include <string_view>

#include "names/names.hpp"
#include "outcome.hpp"

namespace command {

// The copy, when its source or destination lies on a drive that holds a FAT volume, or on a
// drive whose variable names a file or device that holds none (that drive is not there, as
// any other; standard error says why); std::nullopt when neither does, for the copy between
// directories.
std::optional<Outcome> CopyIfOnFatVolume(names::Names& names, std::string_view source,
                                         std::string_view dest);

}  // namespace command
