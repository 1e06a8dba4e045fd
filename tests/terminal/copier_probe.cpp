// The copier's start-up and menu, then what the answer chose ("file" or "keyboard") in the
// work window; with "redraw" as argument 2, the title screen drawn again as for a new floppy.
// A last line is read so the screen can be looked at before the end.
#include <string_view>

#include "console/console.hpp"
#include "run/dos_system.hpp"
#include "run/stop.hpp"
#include "start_up.hpp"
#include "title_screen.hpp"

int main(int argc, char** argv) {
  const run::Arguments args = run::StartProgram(argc, argv);
  files::RunContext run;
  console::Console screen(run);
  copier::StartUp(screen, run, args);
  const copier::OrderSource source = copier::AskOrderSource(screen);
  screen.WriteLine(source == copier::OrderSource::kFile ? "file" : "keyboard");
  if (args.ParamStr(2) == "redraw") {
    screen.SetWindow(1, 1, 80, 25);
    copier::DrawTitleScreen(screen, 19);
  }
  screen.ReadLine();
  run::EndProgram(0);
}
