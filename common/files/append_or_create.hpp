// A running log that lines are added to at its end, made when it is not there yet.
#pragma once

#include <string_view>

#include "base/source_place.hpp"
#include "files/text_file.hpp"

namespace files {

// Opens a running log to add lines at its end: appended to when FileExists accepts the name,
// created when it does not (and then written whole: put there only once it is closed), with
// `options` either way. A failure is the run-time error stop at the caller's place.
void AppendOrCreate(RunContext& run, TextFile& file, std::string_view dos_name,
                    WriteOptions options = {},
                    base::SourcePlace where = base::SourcePlace::current());

}  // namespace files
