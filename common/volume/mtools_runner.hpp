// Running one mtools command on one volume, as an argument vector (never through a shell).
//
// The volume is the file descriptor the caller opened: the child gets it as its descriptor 3
// and mtools opens it by "/proc/self/fd/3", so every command of one access works on the very
// image or device the caller opened, whatever the drive's slot links to meanwhile, and no
// character of the image's own path (mtools reads "@@" in it as an offset) can change what
// mtools does. Names on the disk are always given as "::/...", host files through descriptors
// too (see `host_fd`), so no argument can be taken for an option.
//
// The tools are the first found in /usr/bin, /bin and /usr/local/bin, never found through the
// caller's PATH. The environment is fixed, whatever the caller's: no user or MTOOLSRC
// configuration is read, dates and times print in one form, no long-name (VFAT) entries are
// written unless the operator sets DOS_FAT_LONG_NAMES=1, and answers never wait on a question
// (standard input is /dev/null, and every clash is settled by the caller's -D option).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace volume {

struct ToolRun {
  bool started = false;
  int exit_code = -1;  // -1 when it ended by a signal, or its end could not be learnt
  int wait_error = 0;  // why its end could not be learnt (waitpid's errno), 0 when it was
  // Why its output could not be read whole (a read or poll of its pipes that failed), 0 when
  // it was: then `out` and `err` may be cut short, and the run has failed whatever its exit.
  int output_error = 0;
  std::string out;  // its standard output
  std::string err;  // its standard error
  bool ok() const { return started && exit_code == 0 && output_error == 0; }
  // What went wrong, in one line, for a message: the tool's own words where it gave some.
  std::string Problem(std::string_view tool) const;
};

// The descriptor a host file given as `host_fd` has in the child, and the name that opens it.
inline constexpr std::string_view kHostFileName = "/proc/self/fd/4";

// Runs `tool` (mcopy, mdir, mdel, mren, mattrib, mformat, ...) as "tool -i VOLUME ARGS...".
// `host_fd`, when not -1, is passed too, as kHostFileName. Standard output and error are
// taken whole, or the run says they could not be (`output_error`). Never stops the program, and
// never leaves the command running on after it: a Ctrl-C typed meanwhile is left for the caller,
// who may first undo what the command half did, and SIGTERM or SIGHUP is held back until the
// command has ended.
ToolRun RunTool(std::string_view tool, int volume_fd, std::initializer_list<std::string_view> args,
                int host_fd = -1);

// True when the operator asked for long names (DOS_FAT_LONG_NAMES=1).
bool LongNamesAsked();

// "" when the mtools commands can be run here; otherwise why not, naming the package.
std::string WhyNoMtools();

}  // namespace volume
