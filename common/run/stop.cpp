#include "run/stop.hpp"
#include "host/system_calls.hpp"
#include "host/write_all.hpp"
#include "run/coverage_flush.hpp"

#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <vector>

#include "run/stops_held.hpp"

namespace run {
namespace {

// The stop's state: SIGTERM, SIGHUP and SIGINT's handlers read it, so it cannot belong to a
// value a caller passes. The hooks grow outside any handler, with the stop signals held, so a
// handler never sees them half moved; a handler only reads them.
std::vector<StopHook> hooks;
volatile std::sig_atomic_t hooks_ran = 0;
volatile std::sig_atomic_t break_pending = 0;
volatile std::sig_atomic_t in_stoppable_wait = 0;
// While a change that must not be cut short is made: whether it is, and the stop signal that
// came meanwhile (0: none).
struct DeferredStop {
  volatile std::sig_atomic_t active;
  volatile std::sig_atomic_t signal_number;
};
DeferredStop deferred_stop = {0, 0};
// What the console gave, with the console itself to call them on.
struct BreakEchoHook {
  BreakEcho echo;
  void* context;
};
BreakEchoHook break_echo = {nullptr, nullptr};
struct ReportLeadHook {
  ReportLead lead;
  void* context;
};
ReportLeadHook report_lead = {nullptr, nullptr};

// The program's name in every stop's report. It is the stop's own state rather than a value
// main passes down: a stop is taken in every layer, far below any caller that could hand the
// name on, and from the handlers. Set once at start, before the handlers are installed, into a
// fixed buffer that a handler may read.
struct ProgramNameText {
  char text[255];
  std::size_t length;
};
ProgramNameText program_name = {{'p', 'r', 'o', 'g', 'r', 'a', 'm'}, 7};

void OnTerminate(int signal_number) {
  if (deferred_stop.active) {
    deferred_stop.signal_number = signal_number;
    return;
  }
  RunStopHooks();
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  host::Sigaction(signal_number, &by_default, nullptr);
  FlushCoverage();
  host::Raise(signal_number);
}

// The program sits in a call that may wait for ever (a FIFO's open, a read, a write): it would
// never come to its next console operation, so Ctrl-C stops it here. The interrupted code is
// that bare call, so the stop's work (the console's echo, the hooks) is safe to run.
void OnInterrupt(int) {
  break_pending = 1;
  if (in_stoppable_wait) {
    in_stoppable_wait = 0;
    CtrlBreakStop();
  }
}

}  // namespace

void SetProgramName(std::string_view name) {
  const auto slash = name.find_last_of('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  program_name.length = std::min(name.size(), sizeof program_name.text);
  std::copy_n(name.data(), program_name.length, program_name.text);
}

std::string_view ProgramName() { return {program_name.text, program_name.length}; }

void PlainBreakEcho() {
  static constexpr char kEcho[] = "^C\n";
  host::WriteAll(STDERR_FILENO, std::string_view(kEcho, sizeof kEcho - 1));
}

void AddStopHook(StopHook hook) {
  const StopsHeld held;
  hooks.push_back(hook);
}

void RunStopHooks() {
  // Held from here to the program's end: SIGTERM or SIGHUP while the hooks run would find them
  // taken and end the program at once, the terminal half given back. In their own handler the
  // mask it came with is back when the handler returns, and the signal then ends the program.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGHUP);
  host::Sigprocmask(SIG_BLOCK, &stops, nullptr);
  if (hooks_ran) return;
  hooks_ran = 1;
  for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook) (*hook)();
}

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  host::Sigaction(SIGTERM, &action, nullptr);
  host::Sigaction(SIGHUP, &action, nullptr);
  action.sa_handler = OnInterrupt;
  host::Sigaction(SIGINT, &action, nullptr);
  // A reader that went away (a pipe into `head`) or a file size limit makes the write fail
  // instead of killing the program, so it takes the write error stop: files written out,
  // terminal given back, exit code 101. Child programs get the defaults back (RunProgram).
  action.sa_handler = SIG_IGN;
  host::Sigaction(SIGPIPE, &action, nullptr);
  host::Sigaction(SIGXFSZ, &action, nullptr);
  std::atexit(RunStopHooks);
}

void BeginStoppableWait() {
  in_stoppable_wait = 1;
  if (break_pending) {
    in_stoppable_wait = 0;
    CtrlBreakStop();
  }
}

void EndStoppableWait() { in_stoppable_wait = 0; }

void BeginDeferredStops() { deferred_stop.active = 1; }
bool StopDeferred() { return deferred_stop.signal_number != 0; }
void EndDeferredStops() {
  deferred_stop.active = 0;
  const int signal_number = deferred_stop.signal_number;
  deferred_stop.signal_number = 0;
  if (signal_number != 0) host::Raise(signal_number);  // its handler takes it now
}

bool CtrlBreakPending() { return break_pending != 0; }
void NoteCtrlBreak() { break_pending = 1; }
// Both are set when the console is made or goes, never inside a stoppable wait: the one
// handler that echoes (Ctrl-C's, in such a wait) never finds them half set.
void SetBreakEcho(BreakEcho echo, void* context) { break_echo = {echo, context}; }
void SetReportLead(ReportLead lead, void* context) { report_lead = {lead, context}; }

void LeadReport() {
  if (report_lead.lead != nullptr) report_lead.lead(report_lead.context);
}

void CtrlBreakStop(std::string_view report) {
  in_stoppable_wait = 0;
  break_pending = 0;
  if (break_echo.echo != nullptr)
    break_echo.echo(break_echo.context);
  else
    PlainBreakEcho();
  RunStopHooks();
  host::WriteAll(STDERR_FILENO, report);
  FlushCoverage();
  host::ExitNow(255);
}

void EndProgram(int exit_code) {
  std::fflush(nullptr);
  RunStopHooks();
  FlushCoverage();
  host::ExitNow(exit_code);
}

}  // namespace run
