// File names as a DOS machine reads them from a FAT disk: at most eight characters, a dot and
// at most three more, capitals only. A name is put on a disk in that form or not at all: a
// name that does not fit is refused, never cut or changed into a different name.
#pragma once

#include <string>
#include <string_view>

namespace volume {

struct ShortName {
  std::string name;     // "GAME.ZIP": upper-cased, as it goes onto the disk
  std::string problem;  // why the name cannot be one, in plain words; "" when it can
  bool ok() const { return problem.empty(); }
};

// "game.zip" gives "GAME.ZIP"; "gamefile.text", "a b.c", "con.txt" are refused. A trailing
// dot ("README.") is no part of the name.
ShortName ToShortName(std::string_view name);

// A volume label: at most eleven characters of the same set, blanks allowed inside.
ShortName ToVolumeLabel(std::string_view label);

}  // namespace volume
