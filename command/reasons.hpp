// Why a name could not be reached, told on standard error where the operator sees it: the
// message DOS gives goes to standard output ("USE.TXT" under the copier) as ever, and says
// nothing of the host.
#pragma once

#include <string_view>

#include "names/dos_names.hpp"
#include "names/names.hpp"

namespace command {

// The name's drive is not there: why (its variable not set, or what its path is).
void TellMissingDrive(names::Names& names, std::string_view dos_name,
                      const names::HostName& resolved);

// A name that was not found because a loop of symbolic links stands on its way: that is said,
// where "not found" alone would send the operator looking for a file that is there.
void TellLoop(std::string_view dos_name, const names::HostName& resolved);

}  // namespace command
