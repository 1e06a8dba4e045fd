// Why an entry of the order is not copied: a decision over what the copier found out of the
// entry's file, its name on the disk, the copy command and the destination, made before the
// interpreter is started.
//
// The facts come in the order the copier looks for them. A group not known yet gives no
// reason: the copier looks up the next group only when the ones before it gave none, so a
// destination is never looked up for a file that is not there, nor a disk opened for a
// command that cannot be given.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "board/copy_command_tail.hpp"

namespace copier {

enum class NoCopy {
  kNone,
  // Logged in KOPALO.TXT and shown; the next entry follows on the same floppy.
  kNotLookedFor,    // no path for its directory, or a name that is not plain or cannot be copied
  kNotFound,        // looked for, and not there
  kNameDoesNotFit,  // onto a FAT disk, which takes 8.3 names only
  kTooBig,          // after its copy failed: larger than the whole empty disk it failed on
  // Told in USE.TXT in place of the interpreter's output; the entry is tried again on the
  // floppy asked for next.
  kNoDestination,        // the interpreter would copy into the working directory
  kCommandTooLong,       // longer than a command tail can be
  kUnsafeCharacter,      // the command would do something else than copy one file
  kNotADirectory,        // a file would be made or replaced under the destination's name
  kWorkingDirectory,     // a board file would replace one of the copier's own
  kNoDirectoryOnDisk,    // the destination's directory is not on the FAT disk
  kDiskNotListed,        // the FAT disk could not be listed to find it
  kAlreadyOnThisFloppy,  // the copy would replace the one of that name made for this order
};

// What the destination is, once looked up.
enum class Destination {
  kDirectory,      // a directory, or a path not there, which is the interpreter's to report
  kNotADirectory,  // a file, or anything else that is no directory
  kWorkingDirectory,
  kNoDirectoryOnDisk,
  kDiskNotListed,
};

struct CopyFacts {
  std::string_view name;  // the entry's own name, as the order gives it

  // The entry's file.
  bool looked_for = false;  // its name and directory let it be looked for
  bool found = false;

  // Its name on the disk, once the file was found.
  struct Name {
    bool onto_fat_disk = false;
    bool long_names_asked = false;   // the operator asked for long names on FAT disks
    std::string short_name_problem;  // why the name is no 8.3 name; "" when it is one
  };
  std::optional<Name> on_disk;

  // The copy command, once the name may go onto the disk.
  struct Command {
    bool destination_given = false;
    board::CopyTailProblem problem = board::CopyTailProblem::kNone;
  };
  std::optional<Command> command;

  // The destination, looked up once the command can be given.
  struct Place {
    // Not explicit: a kind alone is a destination with nothing more to tell.
    Place(Destination what, std::string why = {}) : kind(what), problem(std::move(why)) {}
    Destination kind;
    std::string problem;               // why the disk could not be listed
    bool name_on_this_floppy = false;  // a copy of that name landed on this floppy already
  };
  std::optional<Place> destination;
};

struct Refusal {
  Refusal() = default;
  // Not explicit: a reason alone is a refusal with nothing more to tell.
  Refusal(NoCopy reason, std::string_view text = {}) : why(reason), detail(text) {}
  NoCopy why = NoCopy::kNone;
  std::string_view detail;  // the name or the problem USE.TXT's line begins with; "" if none
  explicit operator bool() const { return why != NoCopy::kNone; }
};

// The first reason, in the order the facts are looked for, that the entry is not copied (never
// kTooBig, which only the failed copy shows).
Refusal WhyNoCopy(const CopyFacts& facts);

// The lines a refusal is told in: `answer` for USE.TXT, `logged` for KOPALO.TXT and `shown`
// on the screen; an empty one is not written.
struct RefusalLines {
  std::string answer;
  std::string logged;
  std::string shown;
};
RefusalLines LinesOf(const Refusal& refusal, std::string_view source_path);

}  // namespace copier
