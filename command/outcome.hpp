// How a copy ended, and what it says about it.
#pragma once

#include <string_view>

namespace command {

enum class Outcome {
  kCopied,
  kNotFound,      // the source
  kInvalidDrive,  // a drive that is not mapped, or whose directory is not there
  kNoSpace,       // the disk is full (or the file size limit reached)
  kOntoItself,
  kAccessDenied,
  kPathNotFound,   // the destination directory
  kCreationError,  // any other failure to write the destination
  kReadFault,      // the source could not be read to its end
};

// The message lines for `outcome`; `source` is the name as given, for "File not found".
void SayOutcome(Outcome outcome, std::string_view source);

}  // namespace command
