#include "stop.hpp"
#include "write_all.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <array>

namespace dos {
namespace {

constexpr int kMaxHooks = 16;
std::array<StopHook, kMaxHooks> hooks{};
volatile std::sig_atomic_t hook_count = 0;
volatile std::sig_atomic_t hooks_ran = 0;
volatile std::sig_atomic_t break_pending = 0;
volatile std::sig_atomic_t in_stoppable_wait = 0;
BreakEcho break_echo = nullptr;
ReportLead report_lead = nullptr;

void OnTerminate(int signal_number) {
  RunStopHooks();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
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

void PlainBreakEcho() {
  static constexpr char kEcho[] = "^C\n";
  WriteAll(STDERR_FILENO, std::string_view(kEcho, sizeof kEcho - 1));
}

void AddStopHook(StopHook hook) {
  if (hook_count >= kMaxHooks) return;
  hooks[hook_count] = hook;
  hook_count = hook_count + 1;
}

void RunStopHooks() {
  if (hooks_ran) return;
  hooks_ran = 1;
  for (int i = hook_count - 1; i >= 0; --i) hooks[i]();
}

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  action.sa_handler = OnInterrupt;
  sigaction(SIGINT, &action, nullptr);
  // A reader that went away (a pipe into `head`) or a file size limit makes the write fail
  // instead of killing the program, so it takes the write error stop: files written out,
  // terminal given back, exit code 101. Child programs get the defaults back (RunProgram).
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
  sigaction(SIGXFSZ, &action, nullptr);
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

bool CtrlBreakPending() { return break_pending != 0; }
void NoteCtrlBreak() { break_pending = 1; }
void SetBreakEcho(BreakEcho echo) { break_echo = echo; }
void SetReportLead(ReportLead lead) { report_lead = lead; }

void LeadReport() {
  if (report_lead != nullptr) report_lead();
}

void CtrlBreakStop(std::string_view report) {
  in_stoppable_wait = 0;
  break_pending = 0;
  (break_echo ? break_echo : PlainBreakEcho)();
  RunStopHooks();
  WriteAll(STDERR_FILENO, report);
  std::_Exit(255);
}

void EndProgram(int exit_code) {
  std::fflush(nullptr);
  RunStopHooks();
  std::_Exit(exit_code);
}

}  // namespace dos
