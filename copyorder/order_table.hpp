// The order in memory: the entries in input order, the first always a disk marker, so that
// copying asks for the first floppy before it copies anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "base/counted_table.hpp"
#include "base/short_string.hpp"
#include "edition.hpp"

namespace copier {

// The special edition names each directory by its path as text (40 characters); the standard
// one by its number in the directory list.
using DirectoryPathText = base::ShortString<40>;
using Directory = std::conditional_t<kSpecialEdition, DirectoryPathText, std::uint16_t>;

struct OrderEntry {
  base::ShortString<15> name;  // as read or typed: no trimming, no change of case
  Directory directory{};
};

// Entries, the leading marker included.
inline constexpr std::size_t kOrderCapacity = kSpecialEdition ? 1000 : 3000;
using OrderTable = base::CountedTable<OrderEntry, kOrderCapacity>;

// "DISK" with directory 0 (the path "0" in the special edition).
OrderEntry DiskMarker();
// Any name that upper-cases to "DISK" is a marker.
bool IsDiskMarker(std::string_view name);

// The directory as shown and listed: the number in decimal, or the path as it is.
base::ShortString<40> DirectoryText(const OrderEntry& entry);
// Where the entry's file is looked for: its directory's path from the directory list (empty
// for a number the list does not name), or the entry's own path.
std::string_view DirectoryPath(const OrderEntry& entry);

}  // namespace copier
