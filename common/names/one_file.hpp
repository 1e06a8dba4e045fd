// Whether a file a program reads and a file it writes are one file, however each is spelled:
// a relative or absolute path, another letter case, a drive mapped to the directory, a
// symbolic or hard link all name the same file. An output written over one of its inputs
// would destroy what is still to be read.
#pragma once

#include <string_view>

namespace names {

struct Names;

// True when `read_name` and `written_name` are the same regular file now (same device and
// inode, links followed) or, where neither is there yet, the same entry to be made in one
// directory (its name matched as the resolver matches it). The empty name is standard input
// as `read_name`, standard output as `written_name`. A name on a FAT drive is never one file
// with another.
bool OneFile(Names& names, std::string_view read_name, std::string_view written_name);

}  // namespace names
