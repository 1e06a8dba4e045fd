/*
 * Puts on standard error the host's reason behind a failed name: a drive whose variable is unset
 * or unusable, or a path that loops through symbolic links.
 */
#include "reasons.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "host/system_calls.hpp"
#include "messages.hpp"
#include "names/drive_map.hpp"
#include "volume/fat_volume.hpp"

namespace command {

void TellMissingDrive(names::Names& names, std::string_view dos_name,
                      const names::HostName& resolved) {
  const char letter = names::DriveLetterOf(dos_name);
  if (letter == '\0') return;
  const names::Drive& drive = names.drives.RecheckedDrive(letter);
  const std::string variable = names::DriveVariable(letter);
  if (drive.absence == names::DriveAbsence::kUnset) {
    Explain(std::string("drive ") + letter + ": is not mapped; set " + variable +
            " to the host directory that stands for it");
    return;
  }
  // The drive's own problem comes first; the reason from resolving the name serves only where that
  // is empty.
  const std::string& why = drive.problem.empty() ? resolved.reason : drive.problem;
  Explain(std::string("drive ") + letter + ": (" + variable + ") is no drive: " + why);
}

void TellLoop(std::string_view dos_name, const names::HostName& resolved) {
  if (resolved.path.empty()) return;
  struct stat st {};
  // The path is looked up afresh, and errno counts only after a failed Stat: a path that is there,
  // or fails with ENOENT, gets no line.
  if (host::Stat(resolved.path.c_str(), &st) == 0 || errno != ELOOP) return;
  Explain(std::string(dos_name) + ": " + volume::WhyNotThere(resolved.path, ELOOP));
}

}  // namespace command
