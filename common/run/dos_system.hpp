// The rest of the operating system's services: program start-up, command-line arguments,
// today's date and the number conversions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace run {

// The program's arguments as the host gave them (the host's own array, which lasts as long as
// the process).
class Arguments {
 public:
  Arguments(int argc, char** argv) : argc_(argc), argv_(argv) {}

  // Argument n (1-based); "" when there is none. Argument 0 is the program. The host shell
  // has already split the command line: an argument that holds a blank (quoted at the shell)
  // stays one argument.
  std::string_view ParamStr(int n) const;
  int ParamCount() const { return argc_ > 0 ? argc_ - 1 : 0; }

 private:
  int argc_;
  char** argv_;
};

// Every program's first call: names the program for the error stop, installs the stop
// handlers, and hands back the arguments. "--help" as the only argument prints the usage and
// ends the run with code 0, "--version" alone prints the version; with any other arguments
// the two words are ordinary arguments (a file may be named "--help").
Arguments StartProgram(int argc, char** argv, std::string_view usage = {});

struct Date {
  std::uint16_t year;
  std::uint16_t month;
  std::uint16_t day;
};
Date Today();

// Text to integer: leading blanks skipped, an optional sign, then digits and nothing else.
// On failure the value is 0 and error_position (1-based) is where the text went wrong.
struct Conversion {
  long value = 0;
  std::size_t error_position = 0;
  bool ok() const { return error_position == 0; }
};
Conversion Val(std::string_view text);

// Integer to text: decimal, no leading blanks or zeros.
std::string IntToText(long value);

}  // namespace run
