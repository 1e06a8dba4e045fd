// The copier's start: white text, the directory list, the colour flag, the normal cursor, the
// title screen; then the menu that decides how the order is given.
#pragma once

#include "console/console.hpp"
#include "files/run_context.hpp"
#include "run/dos_system.hpp"

namespace copier {

// Everything up to the menu; `args` 1 may ask for MONO. A missing "DIRLIST." stops with the
// run-time error before anything is drawn.
void StartUp(console::Console& screen, files::RunContext& run, const run::Arguments& args);

enum class OrderSource { kFile, kKeyboard };

// "1] By File  2] By Input? " at the top left of the work window; exactly "1" is the file.
OrderSource AskOrderSource(console::Console& screen);

}  // namespace copier
