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

#include "command_line.hpp"
#include "copy_command.hpp"
#include "dos_names.hpp"
#include "dos_system.hpp"
#include "stoppable_wait.hpp"
#include "messages.hpp"
#include "replace_link.hpp"
#include "stop.hpp"
#include "system_calls.hpp"

namespace {

constexpr std::string_view kHelp =
    "Usage: COMMAND.COM /c copy SOURCE [DEST] [> FILE | >> FILE | < FILE]\n"
    "Runs the one copy the order copier asks for: SOURCE and DEST are DOS names (drives\n"
    "through DOS_DRIVE_X); the copy arrives whole or not at all. Not an interactive shell.\n"
    "See COMMAND.COM(1).\n";

// "/c" and what follows it; false when the tail does not start with "/c".
bool TakeLine(std::string_view tail, std::string_view& rest) {
  while (!tail.empty() && (tail.front() == ' ' || tail.front() == '\t')) tail.remove_prefix(1);
  if (tail.size() < 2 || tail[0] != '/' || dos::FoldCase(tail[1]) != 'C') return false;
  rest = tail.substr(2);
  return true;
}

bool Redirect(dos::Names& names, const command::Redirect& redirect) {
  const std::string_view name = redirect.target.view();
  if (name.find_first_of("*?") != name.npos) {
    command::Say(command::message::kFileCreation);
    return false;
  }
  const dos::HostName resolved = dos::ResolveDosName(names, name);
  const bool input = redirect.kind == command::RedirectKind::kInput;
  if (input && resolved.missing != dos::Missing::kNone) {
    command::Say(command::message::kFileNotFound, name);
    return false;
  }
  int flags = O_RDONLY;
  if (redirect.kind == command::RedirectKind::kCreate) flags = O_WRONLY | O_CREAT | O_TRUNC;
  if (redirect.kind == command::RedirectKind::kAppend) flags = O_WRONLY | O_CREAT | O_APPEND;
  // ">" makes its file anew as a copy makes its destination: a link planted under the name
  // ("USE.TXT") is replaced, never written through.
  const auto open_target = [&] {
    const char* path = resolved.path.c_str();
    if (redirect.kind == command::RedirectKind::kCreate)
      return dos::OpenReplacingLink(path, flags | O_CLOEXEC | O_NOCTTY, 0666);
    return dos::WaitUnlessStopped(
        [&] { return host::Open(path, flags | O_CLOEXEC | O_NOCTTY, 0666); });
  };
  const int fd = resolved.missing == dos::Missing::kPath ? -1 : open_target();
  if (fd < 0) {
    command::Say(input ? command::message::kAccessDenied : command::message::kFileCreation);
    return false;
  }
  const int into = input ? STDIN_FILENO : STDOUT_FILENO;
  const bool moved = dos::RetryInterrupted([&] { return host::Dup2(fd, into); }) == into;
  if (fd != into) host::Close(fd);  // started with that standard file closed: it is the one
  if (!moved) command::Say(command::message::kFileCreation);
  return moved;
}

bool RunLine(dos::Names& names, std::string_view text) {
  command::CommandLine line;
  if (command::ParseLine(text, line) != command::ParseResult::kOk) {
    command::Say(command::message::kBadCommand);
    return false;
  }
  for (std::size_t i = 0; i < line.redirect_count; ++i)
    if (!Redirect(names, line.redirects[i])) return false;
  if (line.word_count == 0) return true;  // redirections alone: nothing more to do
  if (dos::EqualFolded(line.words[0].view(), "copy")) return command::CopyCommand(names, line);
  command::Say(command::message::kBadCommand);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const dos::Arguments args = dos::StartProgram(argc, argv, kHelp);
  dos::Names names;  // the drive map and listings of this one command

  std::string tail;
  for (int i = 1; i <= args.ParamCount(); ++i) {
    if (i > 1) tail += ' ';
    tail += args.ParamStr(i);
  }
  std::string_view rest;
  if (!TakeLine(tail, rest)) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(command::message::kUsage.size()),
                 command::message::kUsage.data());
    dos::EndProgram(1);
  }
  if (tail.size() > dos::kMaxCommandTail) {
    command::Say(command::message::kBadCommand);
    dos::EndProgram(1);
  }
  dos::EndProgram(RunLine(names, rest) ? 0 : 1);
}
