// Many file names looked up in one directory with a single pass over its entries.
//
// A checker asks for every name of an order in every directory of a board: one pass over each
// directory against a hash of the names' folded spellings costs what reading the directory
// costs, where a look-up per name would stat and search the directory once for every name.
#pragma once

#include <span>
#include <string_view>

namespace dos {

// found[i] = FileExists(Join(prefix, names[i])) for every i, with the same answers: a name
// that exists with its own spelling is that file, else the first case-blind match in byte
// order. The directory that `prefix` names (a drive, or a path ending in "\" or "/") is
// resolved once and its entries read once; a name the pass cannot settle on its own (one
// that is no plain name, or would be cut at 79 characters with the prefix) and every name of
// a directory whose entries cannot be read are asked one by one. `found` has names.size()
// elements.
void FilesExistIn(std::string_view prefix, std::span<const std::string_view> names,
                  std::span<bool> found);

}  // namespace dos
