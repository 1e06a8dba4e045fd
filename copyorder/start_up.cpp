#include "start_up.hpp"

#include <string_view>

#include "base/upper_case.hpp"
#include "board/dir_list.hpp"
#include "console/box_and_cursor.hpp"
#include "console/console.hpp"
#include "copier.hpp"
#include "edition.hpp"
#include "run/dos_system.hpp"
#include "title_screen.hpp"

namespace copier {
namespace {

// "1] By File  2] By Input? ": digits light blue, brackets light red, the choices white, the
// question mark yellow, the answer light green.
constexpr Piece kMenu[] = {
    {"1", color::kLightRed},
    {"] ", color::kWhite, Change::kAlways},
    {"By File  ", color::kLightBlue},
    {"2", color::kLightRed},
    {"] ", color::kWhite, Change::kAlways},
    {"By Input", color::kYellow},
    {"? ", color::kLightGreen},
};

}  // namespace

void StartUp(console::Console& screen, files::RunContext& run, const run::Arguments& args) {
  Always(screen, color::kWhite);
  if (!kSpecialEdition) board::LoadDirList(run, DirPaths());
  // NO_COLOR in the environment is MONO on the command line.
  SetColorMode(base::UpStr(args.ParamStr(1).substr(0, 4)).view() != "MONO" &&
               !console::NoColorRequested());
  console::CursorOn(screen);
  DrawStartUpTitle(screen);
}

OrderSource AskOrderSource(console::Console& screen) {
  WritePieces(screen, kMenu);
  return screen.ReadLine().view() == "1" ? OrderSource::kFile : OrderSource::kKeyboard;
}

}  // namespace copier
