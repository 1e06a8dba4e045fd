// What one run of a program holds for the files it opens: the names it resolves (the drive
// map and the directory listings). Each program makes one in its main and hands it to every
// text file when the file is assigned, and to whatever else resolves a name.
#pragma once

#include "names.hpp"

namespace dos {

struct RunContext {
  RunContext() = default;
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  Names names;
};

}  // namespace dos
