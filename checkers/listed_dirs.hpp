// checkspecial's list of directories to search, "FINDSPC.DRS": one path a line, in the order
// they are searched.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/counted_table.hpp"
#include "base/short_string.hpp"
#include "files/run_context.hpp"

namespace checkers {

inline constexpr std::string_view kListedDirsFile = "FINDSPC.DRS";
inline constexpr std::size_t kMaxListedDirs = 171;

// Entries 1 to count in file order; every line is an entry, an empty one too (the current
// directory), each cut to 15 characters.
using ListedDirTable = base::CountedTable<base::ShortString<15>, kMaxListedDirs>;

// Reads the list and closes it. False when a line follows 171 entries: the whole run is then
// refused, since leaving directories out would report files as missing that are there.
bool LoadListedDirs(files::RunContext& run, ListedDirTable& dirs,
                    std::string_view file_name = kListedDirsFile);

}  // namespace checkers
