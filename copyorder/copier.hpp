// What the whole copier run shares: the colour flag and its two kinds of colour change, and
// the table of directory paths loaded at start.
#pragma once

#include "dir_list.hpp"

namespace copier {

// True unless argument 1 starts with "MONO" in any letter case; kept to the end of the run.
bool ColorMode();
void SetColorMode(bool color);

// "In colour": the text colour changes only when the colour flag is set.
void InColor(int color);
// "Always": the text colour changes whatever the flag.
void Always(int color);

// Entries 1 to 110 from "DIRLIST." (the standard edition; the special edition has none).
dos::DirPathTable<10>& DirPaths();

}  // namespace copier
