// What must hold after any run of a road, however it ended: the checks of the fault sweep and
// of the kill test. Each returns the broken ones in plain words (empty when all hold).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "case_tree.hpp"
#include "fat_case.hpp"
#include "fault_plan.hpp"
#include "road.hpp"

namespace fault_test {

struct RunRecord {
  Tree before;  // the case directory before the run
  Tree after;   // and after it
  Outcome outcome;
};

// A run with one call failed, against the clean run of the same road.
std::vector<std::string> CheckFaultRun(const Road& road, const RunRecord& clean,
                                       const RunRecord& run, const std::optional<Fired>& fired);

// Inputs unchanged; each output whole or as it was, by its rule; nothing new left behind (the
// floppies are left to CheckFloppies and CheckCopiedOnto).
std::vector<std::string> CheckLeftovers(const Road& road, const RunRecord& clean,
                                        const RunRecord& run);

// Every file on a floppy is listed in files.lst for that floppy and holds its board file's
// bytes; every listed file is there; nothing else is on the floppies (no temporaries).
std::vector<std::string> CheckFloppies(const Tree& after);

// For a road that copies one file: each file on a floppy is as it was, or the whole copy of
// its board file; none was lost.
std::vector<std::string> CheckCopiedOnto(const Tree& before, const Tree& after);

// The terminal as the program leaves it: modes back, cursor shown, colours reset.
std::vector<std::string> CheckTerminal(const Outcome& outcome);

}  // namespace fault_test
