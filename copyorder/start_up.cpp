#include "start_up.hpp"

#include <string_view>

#include "console.hpp"
#include "copier.hpp"
#include "dir_list.hpp"
#include "dos_system.hpp"
#include "edition.hpp"
#include "helpers.hpp"
#include "title_screen.hpp"

namespace copier {
namespace {

struct Piece {
  std::string_view text;
  bool always;  // the change after it is made in black and white too
  int color_after;
};

// "1] By File  2] By Input? ": digits light blue, brackets light red, the choices white, the
// question mark yellow, the answer light green.
constexpr Piece kMenu[] = {
    {"1", false, 12}, {"] ", true, 15}, {"By File  ", false, 9}, {"2", false, 12},
    {"] ", true, 15}, {"By Input", false, 14}, {"? ", false, 10},
};

}  // namespace

void StartUp() {
  Always(15);
  if (!kSpecialEdition) dos::LoadDirList(DirPaths());
  SetColorMode(dos::UpStr(dos::ParamStr(1).substr(0, 4)).view() != "MONO");
  dos::CursorOn();
  DrawStartUpTitle();
}

OrderSource AskOrderSource() {
  for (const Piece& piece : kMenu) {
    console::Write(piece.text);
    if (piece.always) {
      Always(piece.color_after);
    } else {
      InColor(piece.color_after);
    }
  }
  return console::ReadLine().view() == "1" ? OrderSource::kFile : OrderSource::kKeyboard;
}

}  // namespace copier
