// What the interpreter says, each on its own line of standard output (the copier sends it to
// "USE.TXT").
#pragma once

#include <string_view>

namespace command {

namespace message {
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
inline constexpr std::string_view kUsage =
    "COMMAND.COM only runs the copy the order copier asks for: COMMAND.COM /c copy SOURCE DEST";
}  // namespace message

// One line, ended with CR LF, on standard output as it stands when called. A line that cannot
// be written there is told on standard error, and the command goes on.
void Say(std::string_view text, std::string_view more = {});

// Why a command failed, in the host's terms, on a line of standard error after the program's
// name: the operator sees it while standard output goes to a file.
void Explain(std::string_view reason);

}  // namespace command
