// Starting a child program by its DOS name: the name resolves like every other name and the
// program file is used as it resolves (program_start.hpp starts it). A name that does not
// resolve to a file is a program that could not start: code 3 for a missing drive or
// directory, 2 for a missing file, with the reason naming the host path looked at.
#pragma once

#include <string_view>

#include "run/program_start.hpp"

namespace names {

struct Names;

// A Ctrl-Break pending when it is called stops the run before the name is looked up.
run::ProgramRun RunProgram(Names& names, std::string_view program, std::string_view command_tail,
                           run::ChildTerminal terminal);

}  // namespace names
