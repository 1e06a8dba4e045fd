/*
 * Turns what is known of one order entry into the first reason not to copy it, then words that
 * reason for up to three outputs. WhyNoCopy walks the fact groups in order and leaves the last one
 * to WhyNotToThisDestination; LinesOf takes the refusal and builds the sentences. No state is kept
 * between calls, but a refusal's detail is only a view of text the facts hold or point at, so that
 * text must live until LinesOf has returned.
 */
#include "why_no_copy.hpp"

#include "base/short_string.hpp"

namespace copier {
namespace {

Refusal WhyNotToThisDestination(const CopyFacts& facts) {
  // Dereferenced unchecked: WhyNoCopy calls this only once the destination is filled in.
  const CopyFacts::Place& destination = *facts.destination;
  switch (destination.kind) {
    case Destination::kDirectory: break;
    case Destination::kNotADirectory: return {NoCopy::kNotADirectory};
    case Destination::kWorkingDirectory: return {NoCopy::kWorkingDirectory};
    case Destination::kNoDirectoryOnDisk: return {NoCopy::kNoDirectoryOnDisk};
    case Destination::kDiskNotListed: return {NoCopy::kDiskNotListed, destination.problem};
  }
  // Reached for kDirectory alone, as the other kinds have returned above.
  if (destination.name_on_this_floppy) return {NoCopy::kAlreadyOnThisFloppy, facts.name};
  return {};
}

// USE.TXT's line for a refusal that the interpreter's output stands in for; "" for the others.
std::string AnswerLine(const Refusal& refusal) {
  const std::string detail(refusal.detail);
  switch (refusal.why) {
    case NoCopy::kNameDoesNotFit:
      return detail + ": a DOS disk takes 8.3 names only; nothing was copied.";
    case NoCopy::kNoDestination: return "No destination was given: nothing was copied.";
    case NoCopy::kCommandTooLong:
      return "The copy command would be longer than 126 characters: give a shorter destination.";
    case NoCopy::kUnsafeCharacter:
      return "The destination holds a character the copy command cannot take "
             "(\" < > | * ? or a control character).";
    case NoCopy::kNotADirectory:
      return "The destination is not a directory: nothing was copied, no file was made or "
             "replaced.";
    case NoCopy::kWorkingDirectory:
      return "The destination is the copier's own working directory: nothing was copied there.";
    case NoCopy::kNoDirectoryOnDisk:
      return "The destination is not a directory on the disk: nothing was copied, no file was "
             "made or replaced.";
    case NoCopy::kDiskNotListed: return detail + ": nothing was copied.";
    case NoCopy::kAlreadyOnThisFloppy:
      return detail +
             " is on this disk already, copied earlier in this order: it goes onto the "
             "next disk.";
    // These give no answer line. Of the reasons TailOf words, kNameDoesNotFit alone has one here
    // too, so it is told in all three places.
    case NoCopy::kNone:
    case NoCopy::kNotLookedFor:
    case NoCopy::kNotFound:
    case NoCopy::kTooBig: break;
  }
  return {};
}

// What KOPALO.TXT logs of the file, after its path, and what the screen shows; "" for a
// refusal that is told in USE.TXT alone.
struct Tail {
  std::string_view logged;
  std::string_view shown;
};

Tail TailOf(NoCopy why) {
  switch (why) {
    case NoCopy::kNotLookedFor:
    case NoCopy::kNotFound: return {" not found!", " not found!!!"};
    case NoCopy::kNameDoesNotFit: {
      constexpr std::string_view kDoesNotFit =
          " not copied: its name does not fit a DOS disk (8.3)!";
      return {kDoesNotFit, kDoesNotFit};
    }
    case NoCopy::kTooBig: return {" too big for a floppy!", " too big for a floppy!"};
    default: return {};
  }
}

}  // namespace

Refusal WhyNoCopy(const CopyFacts& facts) {
  if (!facts.looked_for) return {NoCopy::kNotLookedFor};
  if (!facts.found) return {NoCopy::kNotFound};
  // An empty refusal here, or at the two later group checks, means no reason so far, not that
  // every check was passed.
  if (!facts.on_disk) return {};
  const CopyFacts::Name& name = *facts.on_disk;
  // A name with a short-name problem still passes when long names were asked for or the disk is
  // not FAT.
  if (name.onto_fat_disk && !name.short_name_problem.empty() && !name.long_names_asked)
    return {NoCopy::kNameDoesNotFit, name.short_name_problem};
  if (!facts.command) return {};
  if (!facts.command->destination_given) return {NoCopy::kNoDestination};
  if (facts.command->problem == board::CopyTailProblem::kTooLong) return {NoCopy::kCommandTooLong};
  // Catches every remaining problem value, so a new one added to the enum is told as an unsafe
  // character unless it is tested above.
  if (facts.command->problem != board::CopyTailProblem::kNone) return {NoCopy::kUnsafeCharacter};
  if (!facts.destination) return {};
  return WhyNotToThisDestination(facts);
}

RefusalLines LinesOf(const Refusal& refusal, std::string_view source_path) {
  RefusalLines lines;
  lines.answer = AnswerLine(refusal);
  const Tail tail = TailOf(refusal.why);
  // An empty tail must skip the join, or the bare path would be written as a line. For kNotFound
  // and the path C:\A.TXT, logged becomes "C:\A.TXT not found!" and shown ends in "!!!".
  if (!tail.logged.empty()) lines.logged = base::Join(source_path, tail.logged).view();
  if (!tail.shown.empty()) lines.shown = base::Join(source_path, tail.shown).view();
  return lines;
}

}  // namespace copier
