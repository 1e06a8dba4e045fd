// A test-only program that makes one call of the file layer, so that the tests can see what
// only a whole run shows: the error stop's report and exit code, and what reaches a file when
// the program is stopped.
//
//   common_probe OPERATION [NAME]
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "files/run_context.hpp"
#include "files/text_file.hpp"
#include "names/file_exists.hpp"
#include "run/dos_system.hpp"
#include "run/stop.hpp"

namespace {

files::TextFile file;

void ReadAll() {
  file.Reset();
  int lines = 0;
  while (!file.Eof()) {
    file.SkipLine();
    ++lines;
  }
  file.Close();
  std::printf("%d lines\n", lines);
}

}  // namespace

int main(int argc, char** argv) {
  const run::Arguments args = run::StartProgram(argc, argv);
  files::RunContext run;
  console::Console screen(run);
  const std::string_view operation = args.ParamStr(1);
  file.Assign(run, args.ParamStr(2));
  if (operation == "reset") {
    ReadAll();
  } else if (operation == "rewrite") {
    file.Rewrite();
    file.WriteLine("written");
    file.Close();
  } else if (operation == "whole") {  // of use only whole: replaces the old file at Close
    file.Rewrite({.whole = true});
    file.WriteLine("written");
    file.WriteLine("whole");
    file.Close();
  } else if (operation == "append") {
    file.Append();
    file.WriteLine("appended");
    file.Close();
  } else if (operation == "erase") {
    file.Erase();
  } else if (operation == "numbers") {
    file.Reset();
    while (!file.Eof()) std::printf("%ld\n", file.ReadNumber());
    file.Close();
  } else if (operation == "small-numbers") {  // a number too large for a long reads as -1
    file.Reset();
    while (!file.Eof()) std::printf("%ld\n", file.ReadNumberOr(-1));
    file.Close();
  } else if (operation == "exists") {
    std::printf("%d\n", names::FileExists(run.names, args.ParamStr(2)) ? 1 : 0);
  } else if (operation == "cut-short") {  // the file loses its pages while it is read
    file.Reset();
    if (::truncate(std::string(args.ParamStr(2)).c_str(), 0) != 0) return 1;
    file.SkipLine();
    std::printf("read on\n");
  } else if (operation == "close") {
    file.Close();
  } else if (operation == "write-closed") {  // opened, closed, then written to
    file.Rewrite();
    file.Close();
    file.WriteLine("late");
  } else if (operation == "sigint-read") {  // Ctrl-C after the first line of a long read
    file.Reset();
    base::String255 line;
    file.ReadLine(line);
    std::raise(SIGINT);
    while (!file.Eof()) file.ReadLine(line);
    file.Close();
    std::printf("not stopped\n");
  } else if (operation == "read-output") {
    file.Rewrite();
    file.SkipLine();
  } else if (operation == "sigterm" || operation == "sighup") {
    file.Rewrite();
    file.WriteLine("first");
    file.Write("partial");
    std::fflush(stdout);
    std::raise(operation == "sigterm" ? SIGTERM : SIGHUP);
  } else if (operation == "many-sigterm") {  // NAME is a directory: 40 files open at once
    std::vector<files::TextFile> files(40);
    for (std::size_t i = 0; i < files.size(); ++i) {
      files[i].Assign(run, std::string(args.ParamStr(2)) + "/F" + std::to_string(i + 1) + ".TXT");
      files[i].Rewrite();
      files[i].Write("file " + std::to_string(i + 1));
    }
    std::raise(SIGTERM);
  } else if (operation == "sigint") {  // Ctrl-C while working: the next file operation stops
    file.Rewrite();
    file.WriteLine("before");
    std::raise(SIGINT);
    file.WriteLine("after");
    std::printf("not stopped\n");
  } else if (operation == "end") {
    file.Rewrite();
    file.Write("unfinished");
    run::EndProgram(0);
  } else if (operation == "args") {
    std::printf("%d", args.ParamCount());
    for (int n = 1; n <= 4; ++n)
      std::printf(" [%.*s]", static_cast<int>(args.ParamStr(n).size()), args.ParamStr(n).data());
    std::printf("\n");
  } else {
    std::printf("unknown operation\n");
    run::EndProgram(1);
  }
  std::fflush(stdout);
  run::EndProgram(0);
}
