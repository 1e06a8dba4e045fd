/*
 * Opens the volume behind a drive and reduces the DOS path on it to plain components. A volume
 * that fails to open ends the work early, with the reason in the result and no components;
 * otherwise the open volume moves into the result before the path is taken apart. JoinComponents
 * turns a range of such components back into a path.
 */
#include "volume/fat_drive.hpp"

namespace volume {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool AllDots(std::string_view s) { return s.find_first_not_of('.') == std::string_view::npos; }

void TakeComponents(std::string_view name, FatDriveName& result) {
  result.ends_with_separator = !name.empty() && IsSeparator(name.back());
  std::size_t start = 0;
  // Start may equal the size: an empty name or a trailing separator then gives one empty part,
  // which is skipped.
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string_view part = name.substr(start, end - start);
    start = end + 1;
    // Only one dot goes, so "A.." becomes "A."; names made of dots alone stay whole for the tests
    // below.
    if (!part.empty() && part.back() == '.' && !AllDots(part)) part.remove_suffix(1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!result.components.empty()) result.components.pop_back();
      continue;
    }
    result.components.emplace_back(part);
  }
}

}  // namespace

// The end is exclusive and may lie past the last component: A, B, C from 0 to 2 gives "A/B".
std::string JoinComponents(const std::vector<std::string>& components, std::size_t from,
                           std::size_t to) {
  std::string path;
  for (std::size_t i = from; i < to && i < components.size(); ++i) {
    if (!path.empty()) path += '/';
    path += components[i];
  }
  return path;
}

FatDriveName OpenFatDrive(char drive, std::string variable, const std::string& mapped,
                          std::string_view path_on_drive) {
  FatDriveName result;
  result.drive = drive;
  result.variable = std::move(variable);
  FatVolume volume(mapped);
  if (!volume.ok()) {
    result.kind = DriveVolumeKind::kNotThere;
    result.problem = std::string("drive ") + result.drive + ": (" + result.variable + ") " +
                     (volume.kind() == VolumeKind::kMissing ? "holds no disk: " : "is no drive: ") +
                     volume.problem();
    return result;
  }
  result.kind = DriveVolumeKind::kFat;
  result.volume.emplace(std::move(volume));
  TakeComponents(path_on_drive, result);
  return result;
}

}  // namespace volume
