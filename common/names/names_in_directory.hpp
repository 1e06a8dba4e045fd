// Many file names looked up in one directory with a single pass over its entries.
//
// A checker asks for every name of an order in every directory of a board: one pass over each
// directory against a hash of the names' folded spellings costs what reading the directory
// costs, where a look-up per name would stat and search the directory once for every name.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "names/dir_listing.hpp"

namespace names {

// found[i] = FileExists(run_names, Join(prefix, names[i])) for every i, with the same answers: a
// name that exists with its own spelling is that file, else the first case-blind match in byte
// order. The directory that `prefix` names (a drive, or a path ending in "\" or "/") is
// resolved once and its entries read once; a name the pass cannot settle on its own (one
// that is no plain name, or would be cut at 79 characters with the prefix) and every name of
// a directory whose entries cannot be read are asked one by one. `found` has names.size()
// elements.
struct Names;

// What a pass over a directory's entries reads them into: one call takes a board directory of
// a few thousand entries whole. Made at the run's first pass and kept for the rest (among its
// names, names.hpp).
class EntryBuffer {
 public:
  static constexpr std::size_t kBytes = 256 * 1024;
  char* data();  // kBytes, aligned for any entry record

 private:
  std::unique_ptr<std::max_align_t[]> bytes_;
};

void FilesExistIn(Names& run_names, std::string_view prefix,
                  std::span<const std::string_view> names, std::span<bool> found);

// The entry `name` of host directory `directory` as the resolver matches it, for one look-up
// in a directory that changes between look-ups (a floppy being filled): the exact spelling
// when an entry has it (one lstat, the directory is not read), else the first case-blind
// match in byte order from one pass over the entries, of which nothing is kept. kMissing when
// there is none; a directory that cannot be read is taken as FindInDirectory takes it.
DirectoryMatch FindEntry(Names& names, const std::string& directory, std::string_view name);

}  // namespace names
