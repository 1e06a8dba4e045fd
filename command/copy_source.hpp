// The two halves of a copy on host drives, so that a copy from or to a FAT volume can use the
// host half it needs: the source opened, and the copy into a host directory.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "host/system_calls.hpp"
#include "names/names.hpp"
#include "outcome.hpp"

namespace command {

// The file being copied, open for reading, closed with the object.
struct CopySource {
  int fd = -1;
  struct stat st {};
  std::string name;  // its own name, kept by a copy into a drive or directory
  CopySource() = default;
  ~CopySource() {
    if (fd >= 0) host::Close(fd);
  }
  CopySource(const CopySource&) = delete;
  CopySource& operator=(const CopySource&) = delete;
};

// Opens the host file `source_name` names; kCopied when it is open.
Outcome OpenHostSource(names::Names& names, std::string_view source_name, CopySource& source);

// Copies `source` to the host destination `dest_name` (a drive, directory or file name).
Outcome CopyOntoHost(names::Names& names, const CopySource& source, std::string_view dest_name);

}  // namespace command
