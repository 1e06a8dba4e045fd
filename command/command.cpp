// COMMAND.COM /c LINE
//
// The command interpreter the copier starts for every file it copies. It knows one command,
// "copy SOURCE DEST" (any letter case), and the redirections ">", ">>" and "<". It never
// starts another program and never hands the line to a shell. Without "/c" it says what it
// is for and fails: it is not an interactive shell. Exit code 0 when the command did what
// it was asked (the copy arrived), 1 otherwise; a message that cannot be written changes
// neither, and is told on standard error.
//
// The line is the first argument; further arguments are joined to it with blanks, so a shell
// user may also type the words apart. It holds at most 126 characters, as a command tail does.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/printable_text.hpp"
#include "board/interpreter_messages.hpp"
#include "command_line.hpp"
#include "copy_command.hpp"
#include "host/system_calls.hpp"
#include "host/write_all.hpp"
#include "messages.hpp"
#include "names/dos_names.hpp"
#include "output_file.hpp"
#include "run/dos_system.hpp"
#include "run/stop.hpp"
#include "run/stoppable_wait.hpp"

namespace {

// Without "/c", on standard error.
constexpr std::string_view kUsage =
    "COMMAND.COM only runs the copy the order copier asks for: COMMAND.COM /c copy SOURCE DEST";

constexpr std::string_view kHelp =
    "Usage: COMMAND.COM /c copy SOURCE [DEST] [> FILE | >> FILE | < FILE]\n"
    "Runs the one copy the order copier asks for: SOURCE and DEST are DOS names (drives\n"
    "through DOS_DRIVE_X); the copy arrives whole or not at all. Not an interactive shell.\n"
    "See COMMAND.COM(1).\n";

// "/c" and what follows it; false when the tail does not start with "/c".
bool TakeLine(std::string_view tail, std::string_view& rest) {
  while (!tail.empty() && (tail.front() == ' ' || tail.front() == '\t')) tail.remove_prefix(1);
  if (tail.size() < 2 || tail[0] != '/' || base::FoldCase(tail[1]) != 'C') return false;
  rest = tail.substr(2);
  return true;
}

// On standard error, why a ">" file is not what was written to it.
void TellOutputFile(std::string_view name, std::string_view problem, int error) {
  std::string note(run::ProgramName());
  note += ": ";
  note += problem;
  note += " \"";
  note += base::PrintableText(name);
  note += "\": ";
  note += std::strerror(error);
  note += '\n';
  host::WriteAll(STDERR_FILENO, note);
}

// `last_output`: the redirection is the one standard output keeps; `cut_at_end` is set when
// it is a ">" file, to be cut where the output ends.
bool Redirect(names::Names& names, const command::Redirect& redirect, bool last_output,
              bool& cut_at_end) {
  const std::string_view name = redirect.target.view();
  if (name.find_first_of("*?") != name.npos) {
    command::Say(board::message::kFileCreation);
    return false;
  }
  const names::HostName resolved = names::ResolveDosName(names, name);
  const bool input = redirect.kind == command::RedirectKind::kInput;
  if (input && resolved.missing != names::Missing::kNone) {
    command::Say(board::message::kFileNotFound, name);
    return false;
  }
  const bool create = redirect.kind == command::RedirectKind::kCreate;
  const int flags = input ? O_RDONLY : O_WRONLY | O_CREAT | O_APPEND;
  // ">" gives its file only what is written now, and never writes through a link planted
  // under the name ("USE.TXT"): see output_file.hpp.
  const auto open_target = [&] {
    const char* path = resolved.path.c_str();
    if (create) return command::OpenOutputFile(path, !last_output);
    return run::WaitUnlessStopped(
        [&] { return host::Open(path, flags | O_CLOEXEC | O_NOCTTY, 0666); });
  };
  const int fd = resolved.missing == names::Missing::kPath ? -1 : open_target();
  if (fd < 0) {
    const int error = errno;
    command::Say(input ? board::message::kAccessDenied : board::message::kFileCreation);
    if (create && resolved.missing != names::Missing::kPath)
      TellOutputFile(name, "cannot write", error);
    return false;
  }
  const int into = input ? STDIN_FILENO : STDOUT_FILENO;
  const bool moved = host::Dup2(fd, into) == into;
  if (fd != into) host::Close(fd);  // started with that standard file closed: it is the one
  if (!moved) command::Say(board::message::kFileCreation);
  // What the old file held past the new output goes at the end, however the run ends.
  if (moved && create && last_output) {
    run::AddStopHook(command::CutStandardOutputWhereWritten);
    cut_at_end = true;
  }
  return moved;
}

// The redirection that standard output keeps: the last ">" or ">>"; the count when none.
std::size_t LastOutput(const command::CommandLine& line) {
  std::size_t last = line.redirect_count;
  for (std::size_t i = 0; i < line.redirect_count; ++i)
    if (line.redirects[i].kind != command::RedirectKind::kInput) last = i;
  return last;
}

bool RunCommand(names::Names& names, const command::CommandLine& line) {
  if (line.word_count == 0) return true;  // redirections alone: nothing more to do
  if (base::EqualFolded(line.words[0].view(), "copy")) return command::CopyCommand(names, line);
  command::Say(board::message::kBadCommand);
  return false;
}

bool RunLine(names::Names& names, std::string_view text) {
  command::CommandLine line;
  if (command::ParseLine(text, line) != command::ParseResult::kOk) {
    command::Say(board::message::kBadCommand);
    return false;
  }
  const std::size_t last_output = LastOutput(line);
  bool cut_at_end = false;
  for (std::size_t i = 0; i < line.redirect_count; ++i)
    if (!Redirect(names, line.redirects[i], i == last_output, cut_at_end)) return false;
  const bool done = RunCommand(names, line);
  // The ">" file ends where its output does; a cut that fails leaves an earlier output's tail
  // after the new one. Its writing is over then: closed, it is left to no stop hook to cut
  // again (that hook cuts it at the other stops).
  if (!cut_at_end) return done;
  const int error = command::CutWhereWritten();
  host::Close(STDOUT_FILENO);
  if (error == 0) return done;
  TellOutputFile(line.redirects[last_output].target.view(),
                 "cannot cut where the output ends, an earlier output may follow it, in", error);
  // A copy that arrived keeps its exit code, as when its message cannot be written: the copier
  // must not copy again a file that is there. (The cut at the open leaves nothing to cut after
  // such a copy's message, unless the message could not be written either.)
  return line.word_count > 0 && done;
}

}  // namespace

int main(int argc, char** argv) {
  const run::Arguments args = run::StartProgram(argc, argv, kHelp);
  names::Names names;  // the drive map and listings of this one command

  std::string tail;
  for (int i = 1; i <= args.ParamCount(); ++i) {
    if (i > 1) tail += ' ';
    tail += args.ParamStr(i);
  }
  std::string_view rest;
  if (!TakeLine(tail, rest)) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(kUsage.size()), kUsage.data());
    run::EndProgram(1);
  }
  if (tail.size() > run::kMaxCommandTail) {
    command::Say(board::message::kBadCommand);
    run::EndProgram(1);
  }
  run::EndProgram(RunLine(names, rest) ? 0 : 1);
}
