// Why an entry is not copied: the copier's decision over the facts it gathered, and the lines
// each refusal is told in (USE.TXT, KOPALO.TXT, the screen), byte for byte.
#include "why_no_copy.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace copier {
namespace {

// Every fact known, and none of them a reason: a file found, an 8.3 name onto a FAT disk, a
// command that can be given, a directory there, the name not yet on this floppy.
CopyFacts Clear() {
  CopyFacts facts;
  facts.name = "GAME.ZIP";
  facts.looked_for = true;
  facts.found = true;
  // The three values are onto_fat_disk, long_names_asked and short_name_problem. The disk is FAT
  // and long names are not asked for, so setting the problem text alone is enough to turn this
  // into kNameDoesNotFit.
  facts.on_disk = CopyFacts::Name{true, false, ""};
  facts.command = CopyFacts::Command{true, board::CopyTailProblem::kNone};
  facts.destination = CopyFacts::Place(Destination::kDirectory);
  return facts;
}

// One row: `change` spoils a fresh set of clear facts, and WhyNoCopy must then give `why` and
// `detail`. A row that leaves `detail` out still checks it, because it then expects an empty text.
struct Case {
  std::string_view what;
  std::function<void(CopyFacts&)> change;
  NoCopy why;
  std::string_view detail = {};
};

// The lambdas reach into on_disk, command and destination without a check, which holds because
// Clear() fills all three. A row that resets one of these groups must not touch that group
// afterwards.
const Case kCases[] = {
    {"nothing in the way", [](CopyFacts&) {}, NoCopy::kNone},
    {"not looked for",
     [](CopyFacts& f) {
       // Both flags are off, yet the answer is kNotLookedFor and not kNotFound: looked_for is
       // weighed before found.
       f.looked_for = false;
       f.found = false;
     },
     NoCopy::kNotLookedFor},
    {"looked for, not there", [](CopyFacts& f) { f.found = false; }, NoCopy::kNotFound},
    {"no 8.3 name onto a FAT disk",
     [](CopyFacts& f) { f.on_disk->short_name_problem = "LONGNAME.ZIPX: no 8.3 name"; },
     NoCopy::kNameDoesNotFit, "LONGNAME.ZIPX: no 8.3 name"},
    {"no 8.3 name, long names asked",
     [](CopyFacts& f) {
       // The problem text stands here as well, but it refuses nothing once long names are asked
       // for. Together with the next row this shows that the text counts only on a FAT disk with
       // long names not asked for.
       f.on_disk->short_name_problem = "too long";
       f.on_disk->long_names_asked = true;
     },
     NoCopy::kNone},
    {"no 8.3 name onto a directory drive",
     [](CopyFacts& f) {
       f.on_disk->onto_fat_disk = false;
       f.on_disk->short_name_problem = "too long";
     },
     NoCopy::kNone},
    {"no destination", [](CopyFacts& f) { f.command->destination_given = false; },
     NoCopy::kNoDestination},
    {"command too long",
     [](CopyFacts& f) { f.command->problem = board::CopyTailProblem::kTooLong; },
     NoCopy::kCommandTooLong},
    {"unsafe destination",
     [](CopyFacts& f) { f.command->problem = board::CopyTailProblem::kUnsafeDestination; },
     NoCopy::kUnsafeCharacter},
    {"unsafe source",
     [](CopyFacts& f) { f.command->problem = board::CopyTailProblem::kUnsafeSource; },
     NoCopy::kUnsafeCharacter},
    {"not a directory", [](CopyFacts& f) { f.destination->kind = Destination::kNotADirectory; },
     NoCopy::kNotADirectory},
    {"the working directory",
     [](CopyFacts& f) { f.destination->kind = Destination::kWorkingDirectory; },
     NoCopy::kWorkingDirectory},
    {"no such directory on the disk",
     [](CopyFacts& f) { f.destination->kind = Destination::kNoDirectoryOnDisk; },
     NoCopy::kNoDirectoryOnDisk},
    {"the disk not listed",
     [](CopyFacts& f) {
       // The whole place is replaced, not only its kind, because the failure text comes with it
       // and must return unchanged as the refusal's detail.
       f.destination = CopyFacts::Place(Destination::kDiskNotListed, "mdir failed");
     },
     NoCopy::kDiskNotListed, "mdir failed"},
    {"already on this floppy", [](CopyFacts& f) { f.destination->name_on_this_floppy = true; },
     NoCopy::kAlreadyOnThisFloppy, "GAME.ZIP"},
    // Two reasons at once: the one found first, in the order the facts are looked for.
    {"not found and no destination",
     [](CopyFacts& f) {
       // Facts about the file itself come before the command: with found off, the missing
       // destination is not reached.
       f.found = false;
       f.command->destination_given = false;
     },
     NoCopy::kNotFound},
    {"no 8.3 name and no destination",
     [](CopyFacts& f) {
       // The name group stands before the command group, so the detail is the name's problem text.
       f.on_disk->short_name_problem = "too long";
       f.command->destination_given = false;
     },
     NoCopy::kNameDoesNotFit, "too long"},
    {"no destination and too long",
     [](CopyFacts& f) {
       // Both reasons lie in the same group: destination_given is weighed before the command's
       // problem.
       f.command->destination_given = false;
       f.command->problem = board::CopyTailProblem::kTooLong;
     },
     NoCopy::kNoDestination},
    {"too long and not a directory",
     [](CopyFacts& f) {
       // The command group stands before the destination group, so kTooLong hides kNotADirectory.
       f.command->problem = board::CopyTailProblem::kTooLong;
       f.destination->kind = Destination::kNotADirectory;
     },
     NoCopy::kCommandTooLong},
    {"not a directory, and on this floppy",
     [](CopyFacts& f) {
       // Inside the destination group the kind is weighed before name_on_this_floppy, so the
       // detail stays empty instead of naming GAME.ZIP.
       f.destination->kind = Destination::kNotADirectory;
       f.destination->name_on_this_floppy = true;
     },
     NoCopy::kNotADirectory},
    // A group not looked up yet gives no reason, whatever the groups after it would hold.
    {"found, its name not yet looked at",
     [](CopyFacts& f) {
       // With on_disk empty the decision ends at kNone, although the command after it already
       // lacks a destination. An empty group stops the search; it is not skipped.
       f.on_disk.reset();
       f.command->destination_given = false;
     },
     NoCopy::kNone},
    {"the command not yet built",
     [](CopyFacts& f) {
       f.command.reset();
       f.destination->kind = Destination::kNotADirectory;
     },
     NoCopy::kNone},
    {"the destination not yet looked up", [](CopyFacts& f) { f.destination.reset(); },
     NoCopy::kNone},
};

// Each row starts from its own Clear(), so no change leaks into the next one. The refusal's
// conversion to bool is checked too: it is true for every reason except kNone, which lets a caller
// test the refusal directly.
TEST(WhyNoCopy, FirstReasonInTheOrderTheFactsComeIn) {
  for (const Case& c : kCases) {
    CopyFacts facts = Clear();
    c.change(facts);
    const Refusal refusal = WhyNoCopy(facts);
    EXPECT_EQ(refusal.why, c.why) << c.what;
    EXPECT_EQ(refusal.detail, c.detail) << c.what;
    EXPECT_EQ(static_cast<bool>(refusal), c.why != NoCopy::kNone) << c.what;
  }
}

// A line left out of a row is expected to be empty, so a row with an answer alone also checks that
// nothing goes to the log or the screen.
struct Told {
  Refusal refusal;
  std::string_view answer = {};  // USE.TXT
  std::string_view logged = {};  // KOPALO.TXT
  std::string_view shown = {};
};

// Where a file is not found, the log line ends in one exclamation mark and the screen line in
// three; the other rows with both lines have the same text in each. The last row checks that kNone
// tells nothing anywhere.
const Told kTold[] = {
    {{NoCopy::kNotLookedFor}, "", "7\\GAME.ZIP not found!", "7\\GAME.ZIP not found!!!"},
    {{NoCopy::kNotFound}, "", "7\\GAME.ZIP not found!", "7\\GAME.ZIP not found!!!"},
    {{NoCopy::kNameDoesNotFit, "too long"},
     "too long: a DOS disk takes 8.3 names only; nothing was copied.",
     "7\\GAME.ZIP not copied: its name does not fit a DOS disk (8.3)!",
     "7\\GAME.ZIP not copied: its name does not fit a DOS disk (8.3)!"},
    {{NoCopy::kTooBig},
     "",
     "7\\GAME.ZIP too big for a floppy!",
     "7\\GAME.ZIP too big for a floppy!"},
    {{NoCopy::kNoDestination}, "No destination was given: nothing was copied."},
    {{NoCopy::kCommandTooLong},
     "The copy command would be longer than 126 characters: give a shorter destination."},
    {{NoCopy::kUnsafeCharacter},
     "The destination holds a character the copy command cannot take (\" < > | * ? or a "
     "control character)."},
    {{NoCopy::kNotADirectory},
     "The destination is not a directory: nothing was copied, no file was made or replaced."},
    {{NoCopy::kWorkingDirectory},
     "The destination is the copier's own working directory: nothing was copied there."},
    {{NoCopy::kNoDirectoryOnDisk},
     "The destination is not a directory on the disk: nothing was copied, no file was made or "
     "replaced."},
    {{NoCopy::kDiskNotListed, "mdir failed"}, "mdir failed: nothing was copied."},
    {{NoCopy::kAlreadyOnThisFloppy, "GAME.ZIP"},
     "GAME.ZIP is on this disk already, copied earlier in this order: it goes onto the next "
     "disk."},
    {{NoCopy::kNone}},
};

TEST(WhyNoCopy, EachRefusalToldInItsOwnLines) {
  for (const Told& t : kTold) {
    const RefusalLines lines = LinesOf(t.refusal, "7\\GAME.ZIP");
    // The rows carry no label, so the reason's number marks the failing one.
    const int why = static_cast<int>(t.refusal.why);
    EXPECT_EQ(lines.answer, t.answer) << why;
    EXPECT_EQ(lines.logged, t.logged) << why;
    EXPECT_EQ(lines.shown, t.shown) << why;
  }
}

}  // namespace
}  // namespace copier
