// Who holds an advisory lock (flock) on a file: the system's table of locks names the
// process, and the process table its program.
#pragma once

#include <sys/stat.h>

#include <string>

namespace host {

// "copyorder (process 4321)", "process 4321" where its program cannot be read, or "" where
// no holder can be found.
std::string FlockHolder(const struct stat& file);

}  // namespace host
