// A program that drives the console from its arguments, one operation each, so the tests can
// check every console service and helper on a real (pseudo-)terminal or with none:
//   color N | background N | window L T R B | clear | goto C R | write TEXT | line |
//   read | number | pause MS | cursor off|on | box T L B R STYLE | where | run COMMAND |
//   stdout TEXT | file TEXT | typed | open NAME | start PROGRAM TAIL
// TEXT may hold \xNN for any byte. "read" writes the line it got as <line>, "number" the
// number, "where" the cursor as column,row; "run" runs a shell command as a child program,
// the terminal handed back meanwhile; "start" runs a program as the copier does. "stdout" writes
// straight to standard output, "file" through a text file on the empty name; "open" opens a file
// for reading (a missing one stops the program); "typed" reads standard input as a text file to its
// end and writes each line as [line].
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "console/box_and_cursor.hpp"
#include "console/console.hpp"
#include "files/run_context.hpp"
#include "files/text_file.hpp"
#include "names/program_by_name.hpp"
#include "run/dos_system.hpp"
#include "run/stop.hpp"

namespace {

std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      out +=
          static_cast<char>(std::strtol(std::string(text.substr(i + 2, 2)).c_str(), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

int Number(const run::Arguments& args, int n) {
  return std::atoi(std::string(args.ParamStr(n)).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const run::Arguments args = run::StartProgram(argc, argv);
  files::RunContext run;
  console::Console screen(run);
  int i = 1;
  while (i <= args.ParamCount()) {
    const std::string_view op = args.ParamStr(i++);
    if (op == "color") {
      screen.SetTextColor(Number(args, i++));
    } else if (op == "background") {
      screen.SetBackground(Number(args, i++));
    } else if (op == "window") {
      screen.SetWindow(Number(args, i), Number(args, i + 1), Number(args, i + 2),
                       Number(args, i + 3));
      i += 4;
    } else if (op == "clear") {
      screen.Clear();
    } else if (op == "goto") {
      screen.GoTo(Number(args, i), Number(args, i + 1));
      i += 2;
    } else if (op == "write") {
      screen.Write(Unescape(args.ParamStr(i++)));
    } else if (op == "line") {
      screen.LineEnd();
    } else if (op == "read") {
      const base::String255 line = screen.ReadLine();
      screen.Write("<");
      screen.Write(line.view());
      screen.Write(">");
    } else if (op == "number") {
      screen.WriteNumber(screen.ReadNumber());
    } else if (op == "pause") {
      screen.Pause(static_cast<unsigned>(Number(args, i++)));
    } else if (op == "cursor") {
      if (args.ParamStr(i++) == "off") {
        console::CursorOff(screen);
      } else {
        console::CursorOn(screen);
      }
    } else if (op == "box") {
      const std::string_view style = args.ParamStr(i + 4);
      console::DrawBox(screen, static_cast<std::uint16_t>(Number(args, i)),
                       static_cast<std::uint16_t>(Number(args, i + 1)),
                       static_cast<std::uint16_t>(Number(args, i + 2)),
                       static_cast<std::uint16_t>(Number(args, i + 3)),
                       style.empty() ? ' ' : style[0]);
      i += 5;
    } else if (op == "where") {
      screen.WriteNumber(screen.Column());
      screen.Write(",");
      screen.WriteNumber(screen.Row());
    } else if (op == "stdout") {
      const std::string_view text = args.ParamStr(i++);
      if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) return 3;
    } else if (op == "file") {
      static files::TextFile output;
      if (!output.is_open()) {
        output.Assign(run, "");
        output.Rewrite();
      }
      output.Write(Unescape(args.ParamStr(i++)));
    } else if (op == "open") {
      files::TextFile file;
      file.Assign(run, args.ParamStr(i++));
      file.Reset();
    } else if (op == "typed") {
      files::TextFile input;
      input.Assign(run, "");
      input.Reset();
      while (!input.Eof()) {
        const std::string line(input.ReadLineView());
        screen.Write("[" + line + "]");
      }
      input.Close();
    } else if (op == "start") {
      const std::string program(args.ParamStr(i++));
      const std::string_view tail = args.ParamStr(i++);
      if (!names::RunProgram(run.names, program, tail, screen.TerminalForChild()).started) return 4;
    } else if (op == "run") {
      const std::string command(args.ParamStr(i++));
      screen.Suspend();
      const pid_t child = fork();
      if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      int status = 0;
      if (child > 0) waitpid(child, &status, 0);
      screen.Resume();
    } else {
      return 2;
    }
  }
  run::EndProgram(0);
}
