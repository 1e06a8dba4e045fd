#include "names/program_by_name.hpp"

#include "names/dos_names.hpp"
#include "run/run_error.hpp"
#include "run/stop.hpp"

namespace dos {

ProgramRun RunProgram(Names& names, std::string_view program, std::string_view command_tail,
                      ChildTerminal terminal) {
  // Starting a program is an operation like any other: a Ctrl-Break typed before it stops
  // the run first, before the name is even looked up.
  CheckCtrlBreak();
  const HostName resolved = ResolveDosName(names, program);
  if (resolved.missing == Missing::kPath)
    return ProgramNotStarted(error::kPathNotFound, program, resolved.path, resolved.reason);
  if (resolved.missing == Missing::kFile)
    return ProgramNotStarted(error::kFileNotFound, program, resolved.path, "no such file");
  return RunProgramFile(program, resolved.path, command_tail, terminal);
}

}  // namespace dos
