#include "names/program_by_name.hpp"

#include "names/dos_names.hpp"
#include "run/run_error.hpp"
#include "run/stop.hpp"

namespace names {

run::ProgramRun RunProgram(Names& names, std::string_view program, std::string_view command_tail,
                           run::ChildTerminal terminal) {
  // Starting a program is an operation like any other: a Ctrl-Break typed before it stops
  // the run first, before the name is even looked up.
  run::CheckCtrlBreak();
  const HostName resolved = ResolveDosName(names, program);
  if (resolved.missing == Missing::kPath)
    return run::ProgramNotStarted(run::error::kPathNotFound, program, resolved.path,
                                  resolved.reason);
  if (resolved.missing == Missing::kFile)
    return run::ProgramNotStarted(run::error::kFileNotFound, program, resolved.path,
                                  "no such file");
  return run::RunProgramFile(program, resolved.path, command_tail, terminal);
}

}  // namespace names
