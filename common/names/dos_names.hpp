// DOS file names on the host.
//
// Only the first 79 characters of a name count; "\" and "/" both separate components; "X:" at
// the start is drive X, the host directory named by the environment variable DOS_DRIVE_X (so
// "X:\a\b" and "X:a\b" both mean $DOS_DRIVE_X/a/b); without a drive a name is a host path,
// relative to the current directory or absolute. A trailing dot of a component is dropped.
// Letter case does not matter: a component that does not exist with the exact case is matched
// against the directory's entries with the ASCII letters folded, the first such entry in byte
// order winning. A name that matches nothing keeps its own spelling, so a created file is
// named as given.
#pragma once

#include <string>
#include <string_view>

#include "base/case_fold.hpp"

namespace names {

inline constexpr std::size_t kMaxNameLength = 79;

// What of a name is not there.
enum class Missing {
  kNone,  // every component exists
  kFile,  // all but the last exist: the file is missing (DOS code 2)
  kPath,  // a directory on the way, or the drive, is missing (DOS code 3)
};

struct HostName {
  std::string path;  // the host path: the existing entry's own spelling where there is one
  Missing missing = Missing::kNone;
  std::string reason;  // plain words for a missing drive or directory
  // The name's drive is not mapped, or its host directory is not there (then missing is kPath).
  bool drive_missing = false;
  bool regular_file = false;  // the last component exists and is a regular file (or a link)
  bool is_directory = false;  // the last component exists and is a directory
  // ResolveDosNameForReading: the name opened read-only as it is spelled, for the caller to
  // own and close; -1 when it was not opened on the way.
  int fd = -1;
};

struct Names;

// Resolved with the run's drive map and listings.
HostName ResolveDosName(Names& names, std::string_view dos_name);
// The same, and a name that exists as spelled is opened read-only in place of the look-up
// that would find it: one system call where a file is opened for every name of an order.
// The kinds (regular_file, is_directory) are not filled for an opened name.
HostName ResolveDosNameForReading(Names& names, std::string_view dos_name);

// True for a name that the host will open as a regular, readable file.
bool IsReadableRegularFile(const HostName& name);

}  // namespace names
