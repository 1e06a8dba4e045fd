// Case-blind look-up of names in host directories, without a directory scan per look-up.
//
// A directory's listing is kept while the directory's identity and change times stay as they
// were when it was read, and only when those times were already older than the read by a safe
// margin: a listing read in the same instant as a change could otherwise miss a file created a
// moment later with the same timestamp. Such a "racy" listing is used for the one look-up and
// read again next time. A few directories are kept, the least recently used going first, so
// memory stays small however many directories a program walks through.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace names {

enum class EntryKind { kMissing, kRegular, kDirectory, kOther, kUnknown };

struct DirectoryMatch {
  std::string name;  // the entry's own spelling
  EntryKind kind = EntryKind::kMissing;
};

class ListingCache;

// The listings a run keeps (among its names, names.hpp): every name it resolves looks here
// first.
class DirectoryListings {
 public:
  DirectoryListings();
  ~DirectoryListings();
  DirectoryListings(const DirectoryListings&) = delete;
  DirectoryListings& operator=(const DirectoryListings&) = delete;

  // Looks `name` up in host directory `directory` ("" is the current directory): the exact
  // spelling first, else the first case-blind match in byte order. kMissing when `directory`
  // is no directory or holds no such entry; `directory_ok` tells the two apart. A directory
  // that is there but cannot be read is the run-time error stop (5 access denied, else 100),
  // naming it.
  DirectoryMatch FindInDirectory(const std::string& directory, std::string_view name,
                                 bool* directory_ok = nullptr);

  // True when a listing of `directory` is kept (it may still turn out stale); no system call.
  bool HasKeptListing(const std::string& directory) const;

  // The racy margin, in seconds (2 unless set): a listing is kept only when its directory
  // last changed more than this before the read. 0 keeps every listing, however recent the
  // change: for tests, which then set their directory's modification time back, so that a
  // file they create is sure to change it. Gives the margin it replaces.
  int SetRacyListingSeconds(int seconds);

  // Forgets every kept listing (for tests and after this program changes a directory itself).
  void ForgetDirectoryListings();

 private:
  std::unique_ptr<ListingCache> cache_;  // a few listings of their own size: kept apart
};

}  // namespace names
