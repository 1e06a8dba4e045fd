// Every way a program can end: normal end, the run-time error stop, Ctrl-Break and the
// termination signals. Whatever was written reaches its file, and the terminal is given back,
// whichever way it ends.
#pragma once

#include <string_view>

namespace run {

// The program's name, which every stop's report gives (set once by StartProgram, from its
// argv[0] without the directory; at most 255 bytes, as a file's name is).
void SetProgramName(std::string_view name);
std::string_view ProgramName();

// A hook that runs at every stop. It must be async-signal-safe (write(2), tcsetattr and the
// like), since SIGTERM and SIGHUP run it from their handler. Hooks run once, newest first.
using StopHook = void (*)();
void AddStopHook(StopHook hook);
void RunStopHooks();

// Installs the handlers for SIGTERM, SIGHUP and SIGINT, ignores SIGPIPE and SIGXFSZ (a failed
// write is then the write error stop), and adds the normal-end hook.
void InstallStopHandlers();

// Ctrl-C typed while a program works is Ctrl-Break: the handler only notes it, and the program
// stops at its next console or file operation.
bool CtrlBreakPending();
void NoteCtrlBreak();

// Who writes "^C" and the line end on Ctrl-Break: the console while it exists, which sets
// itself (as `context`, handed to `echo`) when it is made and clears it when it goes.
using BreakEcho = void (*)(void* context);
void SetBreakEcho(BreakEcho echo, void* context);
// The echo with none set: "^C" and a line end on standard error.
void PlainBreakEcho();

// Who ends an open console line before a stop's report on standard error, so that the report
// starts a line of its own (the console with no terminal; with one, giving it back does that).
// Set and cleared as the echo is.
using ReportLead = void (*)(void* context);
void SetReportLead(ReportLead lead, void* context);
// Called by the run-time error stop after the stop hooks, before it reports.
void LeadReport();

// "^C", line end, exit code 255; `report`, when given, is written to standard error last.
[[noreturn]] void CtrlBreakStop(std::string_view report = {});

// Around a call that may wait for ever (see interrupted_call.hpp): Begin stops at once when a
// Ctrl-Break is pending, and until End a Ctrl-C stops the program from its handler. Nothing
// between the two may allocate or hold a lock: the stop's own work runs there.
void BeginStoppableWait();
void EndStoppableWait();

// Around the steps of a change that must not be cut short (a copy onto a FAT volume: its mtools
// commands, and the removal of what a stopped copy must not leave): SIGTERM or SIGHUP coming
// meanwhile is noted, not taken. StopDeferred tells the steps that one came; EndDeferredStops
// takes it then, as the signal would have been taken when it came.
void BeginDeferredStops();
bool StopDeferred();
void EndDeferredStops();

// Stops through CtrlBreakStop when a Ctrl-Break is pending.
inline void CheckCtrlBreak() {
  if (CtrlBreakPending()) CtrlBreakStop();
}

// The normal end: exit code 0 (or the given one), files flushed, terminal given back.
[[noreturn]] void EndProgram(int exit_code = 0);

}  // namespace run
