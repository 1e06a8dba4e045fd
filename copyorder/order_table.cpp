/*
 * Makes and reads order entries alike in both editions: overloads on the directory's type are
 * chosen at compile time, so callers need no edition test. A marker is known by its name alone.
 */
#include "order_table.hpp"

#include <cstdint>

#include "base/upper_case.hpp"
#include "copier.hpp"
#include "run/dos_system.hpp"

namespace copier {

namespace {

// One overload for each edition's kind of directory.
[[maybe_unused]] void SetMarkerDirectory(std::uint16_t& number) { number = 0; }
[[maybe_unused]] void SetMarkerDirectory(DirectoryPathText& path) { path = "0"; }

[[maybe_unused]] base::ShortString<40> TextOf(std::uint16_t number) {
  return std::string_view(run::IntToText(number));
}
[[maybe_unused]] base::ShortString<40> TextOf(const DirectoryPathText& path) { return path; }

[[maybe_unused]] std::string_view PathOf(std::uint16_t number) { return DirPaths().Path(number); }
// The view points into the entry's own text, so it must not outlive the entry.
[[maybe_unused]] std::string_view PathOf(const DirectoryPathText& path) { return path.view(); }

}  // namespace

OrderEntry DiskMarker() {
  OrderEntry marker;
  marker.name = "DISK";
  SetMarkerDirectory(marker.directory);
  return marker;
}

// "disk" matches too, so a file with that bare name cannot be ordered.
bool IsDiskMarker(std::string_view name) { return base::UpStr(name).view() == "DISK"; }

base::ShortString<40> DirectoryText(const OrderEntry& entry) { return TextOf(entry.directory); }

std::string_view DirectoryPath(const OrderEntry& entry) { return PathOf(entry.directory); }

}  // namespace copier
