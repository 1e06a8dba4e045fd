#include "fat_drive.hpp"

#include <sys/stat.h>

#include <cstdlib>

#include "case_fold.hpp"

namespace volume {
namespace {

constexpr std::size_t kMaxNameLength = 79;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool AllDots(std::string_view s) { return s.find_first_not_of('.') == std::string_view::npos; }

void TakeComponents(std::string_view name, FatDriveName& result) {
  result.ends_with_separator = !name.empty() && IsSeparator(name.back());
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string_view part = name.substr(start, end - start);
    start = end + 1;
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

std::string JoinComponents(const std::vector<std::string>& components, std::size_t from,
                           std::size_t to) {
  std::string path;
  for (std::size_t i = from; i < to && i < components.size(); ++i) {
    if (!path.empty()) path += '/';
    path += components[i];
  }
  return path;
}

FatDriveName FatDriveOf(std::string_view dos_name) {
  FatDriveName result;
  const std::string_view name = dos_name.substr(0, std::min(dos_name.size(), kMaxNameLength));
  if (name.size() < 2 || !IsLetter(name[0]) || name[1] != ':') return result;
  result.drive = dos::FoldCase(name[0]);
  result.variable = std::string("DOS_DRIVE_") + result.drive;
  const char* mapped = std::getenv(result.variable.c_str());
  if (mapped == nullptr || *mapped == '\0') return result;
  // A directory, or nothing at all, is a drive as the resolver knows it.
  struct stat st {}, link {};
  const bool there = ::stat(mapped, &st) == 0;
  if (there && S_ISDIR(st.st_mode)) return result;
  const bool dangling = !there && ::lstat(mapped, &link) == 0 && S_ISLNK(link.st_mode);
  if (!there && !dangling) return result;

  FatVolume volume(mapped);
  if (!volume.ok()) {
    result.kind = DriveVolumeKind::kNotThere;
    result.problem = std::string("drive ") + result.drive + ": (" + result.variable + ") " +
                     (dangling ? "holds no disk: " : "is no drive: ") + volume.problem();
    return result;
  }
  result.kind = DriveVolumeKind::kFat;
  result.volume.emplace(std::move(volume));
  TakeComponents(name.substr(2), result);
  return result;
}

}  // namespace volume
