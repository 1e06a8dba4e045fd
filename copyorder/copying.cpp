#include "copying.hpp"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "arrival_at_stop.hpp"
#include "base/counted_table.hpp"
#include "base/short_string.hpp"
#include "base/upper_case.hpp"
#include "board/copy_command_tail.hpp"
#include "board/customer_list.hpp"
#include "board/missing_drive.hpp"
#include "board/order_names.hpp"
#include "console/box_and_cursor.hpp"
#include "console/console.hpp"
#include "copier.hpp"
#include "disk_in_drive.hpp"
#include "edition.hpp"
#include "fat_arrival.hpp"
#include "files/append_or_create.hpp"
#include "files/run_context.hpp"
#include "files/text_file.hpp"
#include "names/dos_names.hpp"
#include "names/file_exists.hpp"
#include "names/program_by_name.hpp"
#include "names/volume_names.hpp"
#include "names/working_directory.hpp"
#include "run/stops_held.hpp"
#include "title_screen.hpp"
#include "volume/short_name.hpp"
#include "why_no_copy.hpp"

namespace copier {
namespace {

constexpr std::string_view kNotFoundLog = "KOPALO.TXT";
constexpr std::string_view kInterpreter = "Command.com";

// How long each screen of an entry stands: a refusal long enough to be read, the steps of a
// copy just long enough to be seen.
constexpr unsigned kRefusalPauseMs = 2000;
constexpr unsigned kStepPauseMs = 500;

// Why a floppy is asked for.
constexpr std::string_view kNewDisk = "Please enter a new disk. ";
constexpr std::string_view kOutOfSpace = "Out of space, enter new disk.";

// One run over the order: files.lst as it is written, where the copies go, and the floppy
// they go onto.
struct CopyRun {
  CopyRun(console::Console& console, files::RunContext& run) : screen(console), context(run) {}

  console::Console& screen;    // the program's, which every screen of the run is shown on
  files::RunContext& context;  // the program's, which every file and name of the run goes through
  files::TextFile customer_list;
  base::String255 destination;
  std::uint16_t disk_number = 0;  // 0 before the first floppy
  // The names copied onto the floppy of the latest question, as they land (upper-cased, no
  // trailing dot). Another file of one of these names would replace that copy there, listed
  // twice but there once: two board directories may each hold a GAME.ZIP, and board names may
  // differ in letter case alone.
  base::CountedTable<base::ShortString<15>, kOrderCapacity> names_on_floppy;
  // The disk the destination led to when the latest question was answered, where it is known.
  std::optional<DiskIdentity> disk_at_question;
  // The disk the copies onto this floppy go onto, where it is known (a FAT drive): another
  // disk there before a copy, or under it, is a new floppy.
  std::optional<DiskIdentity> disk_in_use;
  // The copy under way onto a FAT drive: the disk it started on, and SIGTERM and SIGHUP held
  // back until it is settled and listed (its tools are never cut off half-way through).
  bool onto_volume = false;
  bool interpreter_stopped = false;  // a signal ended the interpreter of that copy
  DiskOfCopy disk_of_copy;
  std::optional<run::StopsHeld> held_for_copy;
  board::MissingDriveNotes missing_drives;  // told once each, and again on the closing screen
};

// What became of one entry of the order.
enum class EntryCopy {
  kCopied,
  kNotThere,    // logged as not found or as for no disk; the next entry follows on the same floppy
  kNotCopied,   // it did not arrive: the same entry again, on the floppy asked for next
  kDiskMarker,  // no file: a new floppy was asked for
};

// The name an entry's copy lands under, as names_on_floppy holds it: the resolver drops one
// trailing dot, so "GAME.ZIP." lands as GAME.ZIP.
base::String255 LandingName(std::string_view name) {
  if (!name.empty() && name.back() == '.') name.remove_suffix(1);
  return base::UpStr(name);
}

bool OnThisFloppy(const CopyRun& run, std::string_view name) {
  const base::String255 folded = LandingName(name);
  for (std::size_t i = 1; i <= run.names_on_floppy.count(); ++i)
    if (run.names_on_floppy.At(i).view() == folded.view()) return true;
  return false;
}

// "Enter Drive&Path to copy to: ", "Drive" and "Path" light red, "&" light blue.
constexpr Piece kFloppyQuestion[] = {
    {"Enter ", color::kLightRed}, {"Drive", color::kLightBlue},          {"&", color::kLightRed},
    {"Path", color::kWhite},      {" to copy to: ", color::kLightGreen},
};

// USE.TXT, the interpreter's output file, written anew with `lines`: at every floppy question
// what the interpreter would be given on its standard input (taken away again at once), and
// why a copy was not made where the interpreter did not run.
void WriteAnswerFile(files::RunContext& context, std::initializer_list<std::string_view> lines) {
  files::TextFile answers;
  answers.Assign(context, board::kCopyOutputFile);
  answers.Rewrite({.replace_link = true});
  for (const std::string_view line : lines) answers.WriteLine(line);
  answers.Close();
}

void EraseAnswerFile(files::RunContext& context) {
  files::TextFile answers;
  answers.Assign(context, board::kCopyOutputFile);
  answers.Erase();
}

// Asks for a floppy. False when the operator ends the run with "QUIT".
bool AskForFloppy(CopyRun& run, std::string_view why) {
  console::Console& screen = run.screen;
  screen.Clear();
  InColor(screen, color::kLightBlue);
  screen.WriteLine(why);
  screen.LineEnd();
  Always(screen, color::kWhite);
  console::CursorOn(screen);
  InColor(screen, color::kWhite);
  WritePieces(screen, kFloppyQuestion);
  run.destination = screen.ReadLine();
  if (!kSpecialEdition && run.destination.view() == "QUIT") return false;
  if (!run.destination.empty() && run.destination.view().back() == '\\')
    run.destination.set_length(run.destination.size() - 1);

  screen.SetWindow(1, 1, 80, 25);
  screen.Clear();
  WriteAnswerFile(run.context, {"", "SKYPORT 4", "n"});
  board::customer_list::WriteSeparator(run.customer_list);
  ++run.disk_number;
  EraseAnswerFile(run.context);
  DrawTitleScreen(screen, 19);
  Always(screen, color::kWhite);
  screen.SetBackground(color::kBlack);
  InColor(screen, color::kYellow);
  run.names_on_floppy.Clear();
  run.disk_at_question = DiskAt(run.context, run.destination.view());
  run.disk_in_use = run.disk_at_question;
  return true;
}

// The copies go onto `disk` now. Another disk than the floppy's so far was put in the drive
// between two copies, or while one was made: it is a new floppy in files.lst, as after a
// floppy question.
void NoteDisk(CopyRun& run, const DiskIdentity& disk) {
  if (run.disk_in_use && *run.disk_in_use != disk) {
    board::customer_list::WriteSeparator(run.customer_list);
    ++run.disk_number;
    run.names_on_floppy.Clear();
    run.disk_at_question = disk;
  }
  run.disk_in_use = disk;
}

// Where the entry's file is looked for, and whether it may be there at all. A directory
// number the list gives no path would be looked up in the current directory, among the
// operator's own files: such an entry is not there, shown and logged by its name alone. A
// name that is not plain would reach outside its directory; a source the copy command cannot
// carry, or the empty name (the directory itself, or standard input), cannot be copied: each
// is not there either.
struct Source {
  base::String255 path;
  bool may_exist = false;
};

Source SourceOf(const OrderEntry& entry) {
  const std::string_view directory = DirectoryPath(entry);
  Source source;
  if (!kSpecialEdition && directory.empty()) {
    source.path = entry.name;
    return source;
  }
  // The special edition's path is the operator's own text, taken as it is.
  source.path = base::Join(directory, entry.name);
  source.may_exist = !entry.name.empty() && board::IsPlainName(entry.name) &&
                     board::IsSafeInCommandLine(source.path);
  return source;
}

// A refusal, told where its lines go (why_no_copy.hpp): USE.TXT first, in place of the
// interpreter's output; KOPALO.TXT before the message shows, so that a Ctrl-C typed once it is
// seen (in its two seconds or before) still finds it logged; then the screen. A file on a
// drive that is not there is missing for that reason: the operator is told once per drive
// which variable to set.
void LogAndShow(CopyRun& run, const Refusal& refusal, std::string_view source_path) {
  const RefusalLines lines = LinesOf(refusal, source_path);
  if (!lines.answer.empty()) WriteAnswerFile(run.context, {lines.answer});
  if (lines.logged.empty()) return;
  files::TextFile log;
  files::AppendOrCreate(run.context, log, kNotFoundLog, {.sync = true, .replace_link = true});
  log.WriteLine(lines.logged);
  log.Close();
  console::Console& screen = run.screen;
  screen.Clear();
  InColor(screen, color::kLightBlue);
  screen.WriteLine(lines.shown);
  if (refusal.why == NoCopy::kNotFound)
    run.missing_drives.Tell(screen, run.context.names, source_path);
  screen.Pause(kRefusalPauseMs);
}

run::ProgramRun Interpret(CopyRun& run, std::string_view tail) {
  run::ProgramRun interpreter =
      names::RunProgram(run.context.names, kInterpreter, tail, run.screen.TerminalForChild());
  if (!interpreter.started) WriteAnswerFile(run.context, {interpreter.reason});
  return interpreter;
}

// The entry's name on the destination's disk: a FAT disk takes 8.3 names only, and a name is
// never cut to another one. The operator who asked for long names on the disk
// (DOS_FAT_LONG_NAMES=1) gets the interpreter's own answer.
CopyFacts::Name NameOnDisk(const CopyRun& run, const OrderEntry& entry) {
  CopyFacts::Name name;
  const names::VolumeName on_volume =
      names::VolumeNameOf(run.context.names, run.destination.view());
  name.onto_fat_disk = on_volume.place == names::VolumePlace::kOnVolume;
  if (!name.onto_fat_disk) return name;
  name.short_name_problem = volume::ToShortName(entry.name.view()).problem;
  name.long_names_asked = !name.short_name_problem.empty() && volume::LongNamesAsked();
  return name;
}

// The copy arrives only in a directory, under its own name, which is what the check after it
// looks for. Given a name that is no directory, the interpreter would make a file of that
// name, or replace one (the order, files.lst, DIRLIST. mistyped for a floppy), and the copy
// would still not arrive. A drive or directory that is not there is the interpreter's to
// report: nothing is written then. The working directory holds COMMAND.COM, DIRLIST.,
// files.lst and the order: a board file of one of those names would replace it.
CopyFacts::Place OnHost(const names::HostName& target) {
  if (!target.is_directory && target.missing != names::Missing::kPath)
    return {Destination::kNotADirectory};
  if (target.is_directory && names::IsWorkingDirectory(target.path))
    return {Destination::kWorkingDirectory};
  return {Destination::kDirectory};
}

// Onto a FAT drive: into its root or a directory on it, which its listing must show. A drive
// that holds no FAT disk now is the interpreter's to report. The disk the copy goes onto is
// opened for it once the directory is there, and is a new floppy when another disk was put in.
CopyFacts::Place OntoVolume(CopyRun& run, const names::VolumeName& on_volume) {
  // The drive itself is its root, there on every FAT disk: no listing is taken for it.
  if (on_volume.place == names::VolumePlace::kOnVolume && !on_volume.components.empty()) {
    std::string problem;
    if (names::DirectoryOnVolume(on_volume, problem) == nullptr) {
      if (problem.empty()) return {Destination::kNoDirectoryOnDisk};
      return {Destination::kDiskNotListed, std::move(problem)};
    }
  }
  OpenDiskOfCopy(run.context, run.destination.view(), run.disk_of_copy);
  if (run.disk_of_copy.identity) NoteDisk(run, *run.disk_of_copy.identity);
  return {Destination::kDirectory};
}

// The interpreter says it copied the file onto the FAT disk only once the disk holds it, so a
// stop meanwhile settles on its word alone.
bool CopyOntoVolume(CopyRun& run, const OrderEntry& entry, std::string_view tail) {
  run.onto_volume = true;
  run.held_for_copy.emplace();
  std::string path_on_disk = "::/";
  for (const std::string& part : run.disk_of_copy.directory) path_on_disk += part + "/";
  const volume::ShortName short_name = volume::ToShortName(entry.name.view());
  path_on_disk += short_name.ok() ? short_name.name : std::string(entry.name.view());
  ExpectArrivalOnVolume(
      run.customer_list,
      board::customer_list::FileLine(entry.name, DirectoryText(entry), run.disk_number).view(),
      run.disk_of_copy.volume ? &*run.disk_of_copy.volume : nullptr, path_on_disk);
  const run::ProgramRun interpreter = Interpret(run, tail);
  run.interpreter_stopped = interpreter.started && interpreter.exit_code == run::kNoExitCode;
  return interpreter.exit_code == 0;
}

// The copy takes the name the source has on the board. (The floppy's directory is not listed
// for it here: a listing kept from before the copy could hide the copy from the check after
// it where the floppy's directory shows no change, as on FAT through FUSE.)
bool CopyOntoHost(CopyRun& run, const OrderEntry& entry, std::string_view source_path,
                  const names::HostName& target, std::string_view tail) {
  const std::string source_host = names::ResolveDosName(run.context.names, source_path).path;
  std::string copy_path = target.path.empty() ? std::string(".") : target.path;
  if (copy_path.back() != '/') copy_path += '/';
  copy_path += std::string_view(source_host).substr(source_host.rfind('/') + 1);
  ExpectArrival(
      run.customer_list,
      board::customer_list::FileLine(entry.name, DirectoryText(entry), run.disk_number).view(),
      copy_path);
  return Interpret(run, tail).exit_code == 0;
}

// Has the interpreter copy the file. True only when the interpreter says it copied it (exit
// code 0): a floppy reused from an earlier order may hold an old file of that name, which a
// copy that failed (a full floppy, a read-only old file) leaves standing there. False too when
// the copy command is not given (WhyNoCopy's reasons, told in USE.TXT), or the interpreter
// cannot be started (told there too).
bool RunCopy(CopyRun& run, CopyFacts& facts, std::string_view source_path,
             const OrderEntry& entry) {
  // Without a destination the interpreter would copy into the working directory, over the
  // operator's own files (files.lst among them).
  const base::String255& destination = run.destination;
  const board::CopyTail tail = board::BuildCopyTail(source_path, destination);
  facts.command = CopyFacts::Command{!destination.empty(), tail.problem};
  if (const Refusal refusal = WhyNoCopy(facts)) {
    LogAndShow(run, refusal, source_path);
    return false;
  }
  const names::VolumeName on_volume = names::VolumeNameOf(run.context.names, destination.view());
  const bool onto_volume = on_volume.place != names::VolumePlace::kNotOnVolume;
  names::HostName target;
  if (onto_volume) {
    facts.destination = OntoVolume(run, on_volume);
  } else {
    target = names::ResolveDosName(run.context.names, destination);
    facts.destination = OnHost(target);
  }
  // Asked once the disk the copy goes onto is known: a new one holds none of the order's.
  facts.destination->name_on_this_floppy = OnThisFloppy(run, entry.name);
  if (const Refusal refusal = WhyNoCopy(facts)) {
    LogAndShow(run, refusal, source_path);
    return false;
  }
  if (onto_volume) return CopyOntoVolume(run, entry, tail.text);
  return CopyOntoHost(run, entry, source_path, target, tail.text);
}

// The copy failed for space onto the disk put in at the latest question, on which nothing has
// arrived since, and the file is larger than that whole disk: no new disk would take it.
bool TooBigForTheDisk(const CopyRun& run, const Source& source) {
  if (!run.disk_at_question || run.names_on_floppy.count() != 0) return false;
  const std::optional<DiskIdentity> now = DiskAt(run.context, run.destination.view());
  if (!now || *now != *run.disk_at_question) return false;
  const std::optional<std::uint64_t> size = FileSizeOf(run.context, source.path.view());
  return size && *size > now->capacity && CopyFailedForSpace(run.context);
}

// Whether the copy arrived, and its line in files.lst when it did, before anything is shown:
// a stop at any moment leaves the copy listed once or not on the floppy at all, and a line
// that cannot be written takes the copy off the floppy again before the run stops.
bool SettleCopy(CopyRun& run, const OrderEntry& entry, std::string_view source_path, bool copied) {
  CopyOnDisk on_disk;
  bool arrived = false;
  if (run.onto_volume) {
    // A hang-up of the whole group may end the interpreter after the copy reached the disk,
    // while it tells of it: the copy that is whole there is listed, one it left is not.
    if (copied || run.interpreter_stopped)
      on_disk = FindCopy(run.context, run.destination.view(), entry.name.view(), run.disk_of_copy);
    if (!copied &&
        !WholeOnItsDisk(on_disk, names::ResolveDosName(run.context.names, source_path).path))
      on_disk = {};
    arrived = on_disk.arrived();
  } else {
    arrived = copied &&
              names::FileExists(run.context.names, base::Join(run.destination, "\\", entry.name));
  }
  {
    const run::StopsHeld held;
    if (arrived) {
      if (run.onto_volume) {
        NoteDisk(run, on_disk.identity);  // it went onto a disk put in as it started
        LineOwedOnVolume(*on_disk.disk, on_disk.path);
      } else {
        LineOwed();
      }
      board::customer_list::WriteFileLine(run.customer_list, entry.name, DirectoryText(entry),
                                          run.disk_number);
      run.names_on_floppy.Add(LandingName(entry.name));
    }
    ArrivalSettled();
  }
  // A SIGTERM or SIGHUP that came while a copy onto a FAT disk was made stops the run here.
  run.held_for_copy.reset();
  run.onto_volume = false;
  run.interpreter_stopped = false;
  return arrived;
}

void ShowLocated(console::Console& screen, const OrderEntry& entry) {
  screen.Clear();
  InColor(screen, color::kYellow);
  screen.WriteLine(base::Join(entry.name, " located."));
  screen.LineEnd();
  screen.Pause(kStepPauseMs);
  Always(screen, color::kWhite);
  screen.WriteLine("Now attempting to copy to disk.");
  screen.Pause(kStepPauseMs);
}

EntryCopy CopyEntry(CopyRun& run, const OrderEntry& entry) {
  console::Console& screen = run.screen;
  const Source source = SourceOf(entry);
  CopyFacts facts;
  facts.name = entry.name.view();
  facts.looked_for = source.may_exist;
  facts.found = source.may_exist && names::FileExists(run.context.names, source.path);
  if (const Refusal refusal = WhyNoCopy(facts)) {
    LogAndShow(run, refusal, source.path.view());
    return EntryCopy::kNotThere;
  }
  ShowLocated(screen, entry);
  facts.on_disk = NameOnDisk(run, entry);
  if (const Refusal refusal = WhyNoCopy(facts)) {
    LogAndShow(run, refusal, source.path.view());
    return EntryCopy::kNotThere;
  }
  const bool arrived =
      SettleCopy(run, entry, source.path.view(), RunCopy(run, facts, source.path.view(), entry));
  screen.Clear();
  if (!arrived && TooBigForTheDisk(run, source)) {
    LogAndShow(run, Refusal{NoCopy::kTooBig}, source.path.view());
    return EntryCopy::kNotThere;  // the disk in the drive takes the next file
  }
  if (!arrived) return EntryCopy::kNotCopied;
  InColor(screen, color::kGreen + color::kBlink);
  screen.WriteLine("Copied to disk!");
  screen.Pause(kStepPauseMs);
  screen.LineEnd();
  screen.Clear();
  return EntryCopy::kCopied;
}

}  // namespace

RunEnd CopyOrder(console::Console& screen, files::RunContext& context, const OrderTable& order) {
  CopyRun run(screen, context);
  run.customer_list.Assign(context, board::customer_list::kFileName);
  // The record of what went onto which floppy is on the disk at the end and at every stop;
  // the copier's own file: a link planted there is replaced.
  run.customer_list.Rewrite({.sync = true, .replace_link = true});
  board::customer_list::WriteHeading(run.customer_list);
  Always(screen, color::kWhite);

  EntryCopy latest = EntryCopy::kCopied;  // none yet: the floppy in the drive takes the next
  for (std::size_t i = 1; i <= order.count();) {
    const OrderEntry& entry = order.At(i);
    const bool marker = IsDiskMarker(entry.name);
    const bool again = latest == EntryCopy::kNotCopied;
    if ((marker || again) && !AskForFloppy(run, again ? kOutOfSpace : kNewDisk))
      return RunEnd::kQuit;
    latest = marker ? EntryCopy::kDiskMarker : CopyEntry(run, entry);
    // An entry that did not arrive is tried again, on the floppy asked for next.
    if (latest != EntryCopy::kNotCopied) ++i;
  }

  screen.Clear();
  Always(screen, color::kWhite);
  screen.WriteLine("Kopa-Lo  by  Arlo  Kesterman finished..");
  // The screens that told of drives that are not there are gone: they are told again here.
  run.missing_drives.Retell(screen);
  screen.SetWindow(1, 1, 80, 25);
  screen.GoTo(1, 1);
  console::CursorOn(screen);
  Always(screen, color::kWhite);
  screen.SetBackground(color::kBlack);
  board::customer_list::WriteClosing(run.customer_list);
  return RunEnd::kFinished;
}

}  // namespace copier
