// The copier's main run: every entry of the order in turn, a floppy asked for at the start,
// at every disk marker and after a copy that did not arrive; each file copied by the command
// interpreter and checked on the floppy; "files.lst" written as it goes, missing files logged
// to "KOPALO.TXT".
#pragma once

#include "console/console.hpp"
#include "files/run_context.hpp"
#include "order_table.hpp"

namespace copier {

enum class RunEnd {
  kFinished,  // every entry done, the closing line written
  kQuit,      // "QUIT" at a floppy question: files.lst keeps its lines, no closing line
};

RunEnd CopyOrder(console::Console& screen, files::RunContext& context, const OrderTable& order);

}  // namespace copier
