// What the command interpreter says, each on its own line of its standard output, which the
// copier has it write to "USE.TXT" and reads back (a copy that failed for space). The
// interpreter writes these and the copier reads them, both from here.
#pragma once

#include <string_view>

namespace board::message {

inline constexpr std::string_view kOneCopied = "        1 file(s) copied";
inline constexpr std::string_view kNoneCopied = "        0 file(s) copied";
inline constexpr std::string_view kFileNotFound = "File not found - ";  // and the name
inline constexpr std::string_view kInvalidDrive = "Invalid drive specification";
inline constexpr std::string_view kNoSpace = "Insufficient disk space";
inline constexpr std::string_view kOntoItself = "File cannot be copied onto itself";
inline constexpr std::string_view kAccessDenied = "Access denied";
inline constexpr std::string_view kPathNotFound = "Path not found";
inline constexpr std::string_view kFileCreation = "File creation error";
inline constexpr std::string_view kReadFault = "Read fault";
inline constexpr std::string_view kBadCommand = "Bad command or file name";
inline constexpr std::string_view kParameterMissing = "Required parameter missing";
inline constexpr std::string_view kTooManyParameters = "Too many parameters";

}  // namespace board::message
