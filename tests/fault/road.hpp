// The roads of the sample board (examples/board), one per program, as an operator walks them:
// each in a case directory of its own with a copy of the board, a working directory holding
// what the program reads and an older version of what it writes, and five floppies.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "case_tree.hpp"

namespace fault_test {

// What a run may leave in one file of the working directory when it does not end well.
enum class Leaves {
  kWholeOrOld,  // the clean run's bytes, or the older file as it was (or none, if none was)
  kWholeLines,  // the older bytes, then whole lines of what the clean run added
  kLinesOnly,   // the older bytes, then whole lines (the copier's lists, which can differ)
  kConsumed,    // an input the program removes when it is done: as it was, or gone once the
                // program's output is whole
  kAnything,    // the interpreter's message file
};

// What the floppies are.
enum class Drives {
  kDirectories,  // floppyA/ ... floppyE/, host directories
  kImages,       // FAT images floppyA.img ... floppyE.img, each in a drive slot slotA ... slotE
  kSlotInWork,   // `floppy`'s own roads: the slot work/A, the images beside it in work/
};

struct Road {
  std::string name;
  std::string program;
  std::vector<std::string> args;
  bool copier = false;                    // answers the copier's questions
  std::string order;                      // the copier's "File name: " answer
  Tree work;                              // the working directory before the run
  std::map<std::string, Leaves> outputs;  // the files of the working directory it writes
  std::string consumed_by;                // for kConsumed: the output that must be whole
  std::vector<std::string> programs;      // whose calls are swept
  Drives drives = Drives::kDirectories;
};

// mtools, as the preloaded library names it: every mtools command is that one program.
inline const std::string kMtools = "mtools";

const std::vector<Road>& Roads();
const Road& RoadNamed(const std::string& name);

// The interpreter as the copier starts it from the working directory: its build with the C
// library linked dynamically (the installed one is static, and nothing can be preloaded into
// a static program), from the same sources.
inline const std::string kInterpreter = "COMMAND.COM.interposable";

// The floppies, answered in this order at the floppy question.
inline const std::vector<std::string> kFloppies = {"A", "B", "C", "D", "E"};

// One run's end as the operator sees it.
struct Outcome {
  int exit_code = -2;  // -1 ended by a signal, -2 did not end
  int signal = 0;
  std::string shown;  // every byte written to the terminal
  bool modes_given_back = false;
  bool cursor_shown = false;
  std::vector<std::string> questions;  // the copier's questions, in order ("menu", "floppy",
                                       // "floppy!" after a copy that failed, "floppy?" either)
  bool quit = false;                   // the floppies ran out: QUIT or Ctrl-C was typed
  std::string stuck_screen;            // what the screen showed when the run stood still
  std::string stood_at;                // where the dialog stood then ("no question came")
};

// A case directory: board/, work/, floppyA/ ... floppyE/ (or their images and slots).
void SetUpCase(const Road& road, const std::filesystem::path& dir);
Outcome RunRoad(const Road& road, const std::filesystem::path& dir,
                const std::map<std::string, std::string>& env);

}  // namespace fault_test
