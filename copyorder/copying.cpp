#include "copying.hpp"

#include <cstdint>
#include <string_view>

#include "console.hpp"
#include "copier.hpp"
#include "copy_command_tail.hpp"
#include "customer_list.hpp"
#include "dos_names.hpp"
#include "edition.hpp"
#include "helpers.hpp"
#include "missing_drive.hpp"
#include "order_names.hpp"
#include "program_start.hpp"
#include "short_string.hpp"
#include "text_file.hpp"
#include "title_screen.hpp"

namespace copier {
namespace {

constexpr std::string_view kNotFoundLog = "KOPALO.TXT";
constexpr std::string_view kInterpreter = "Command.com";

dos::TextFile customer_list_file;
dos::String255 destination;
std::uint16_t disk_number = 0;  // 0 before the first floppy
bool copy_ok = true;

// "Enter Drive&Path to copy to: ", "Drive" and "Path" light red, "&" light blue.
constexpr Piece kFloppyQuestion[] = {
    {"Enter ", 12}, {"Drive", 9}, {"&", 12}, {"Path", 15}, {" to copy to: ", 10},
};

// USE.TXT is written with what the interpreter would be given on its standard input, and
// taken away again, at every floppy question.
void WriteAnswerFile() {
  dos::TextFile answers;
  answers.Assign(dos::kCopyOutputFile);
  answers.ReplaceLink();
  answers.Rewrite();
  answers.WriteLine();
  answers.WriteLine("SKYPORT 4");
  answers.WriteLine("n");
  answers.Close();
}

void EraseAnswerFile() {
  dos::TextFile answers;
  answers.Assign(dos::kCopyOutputFile);
  answers.Erase();
}

// Asks for a floppy. False when the operator ends the run with "QUIT".
bool AskForFloppy() {
  console::Clear();
  InColor(9);
  console::WriteLine(copy_ok ? "Please enter a new disk. " : "Out of space, enter new disk.");
  console::LineEnd();
  Always(15);
  dos::CursorOn();
  InColor(15);
  WritePieces(kFloppyQuestion);
  destination = console::ReadLine();
  if (!kSpecialEdition && destination.view() == "QUIT") return false;
  if (!destination.empty() && destination.view().back() == '\\')
    destination.set_length(destination.size() - 1);

  console::SetWindow(1, 1, 80, 25);
  console::Clear();
  WriteAnswerFile();
  customer_list::WriteSeparator(customer_list_file);
  ++disk_number;
  EraseAnswerFile();
  DrawTitleScreen(19);
  Always(15);
  console::SetBackground(0);
  InColor(14);
  copy_ok = true;
  return true;
}

// Where the entry's file is looked for, and whether it may be there at all. A directory
// number the list gives no path would be looked up in the current directory, among the
// operator's own files: such an entry is not there, shown and logged by its name alone. A
// name that is not plain would reach outside its directory; a source the copy command cannot
// carry, or the empty name (standard input), cannot be copied: each is not there either.
struct Source {
  dos::String255 path;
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
  source.path = dos::Join(directory, entry.name);
  source.may_exist = dos::IsPlainName(entry.name) && !source.path.empty() &&
                     dos::IsSafeInCommandLine(source.path);
  return source;
}

void LogNotFound(std::string_view source_path) {
  console::Clear();
  InColor(9);
  console::WriteLine(dos::Join(source_path, " not found!!!"));
  // A file on a drive that is not there is missing for that reason: the operator is told
  // once per drive which variable to set.
  dos::TellMissingDrive(source_path);
  console::Pause(1000);
  dos::TextFile log;
  dos::AppendOrCreate(log, kNotFoundLog);
  log.WriteLine(dos::Join(source_path, " not found!"));
  log.Close();
  console::Pause(1000);
}

// What USE.TXT holds when the interpreter did not run: why the copy did not arrive.
void ExplainInAnswerFile(std::string_view reason) {
  dos::TextFile output;
  output.Assign(dos::kCopyOutputFile);
  output.ReplaceLink();
  output.Rewrite();
  output.WriteLine(reason);
  output.Close();
}

// Has the interpreter copy the file. True only when the interpreter says it copied it (exit
// code 0): a floppy reused from an earlier order may hold an old file of that name, which a
// copy that failed (a full floppy, a read-only old file) leaves standing there. False too when
// the copy command cannot be given at all (no destination, a destination that would change
// what it does, a line too long); USE.TXT then says why, as it does when the interpreter
// cannot be started.
bool RunCopy(std::string_view source_path) {
  // Without a destination the interpreter would copy into the working directory, over the
  // operator's own files (files.lst among them).
  if (destination.empty()) {
    ExplainInAnswerFile("No destination was given: nothing was copied.");
    return false;
  }
  const dos::CopyTail tail = dos::BuildCopyTail(source_path, destination);
  if (tail.problem == dos::CopyTailProblem::kTooLong) {
    ExplainInAnswerFile("The copy command would be longer than 126 characters: "
                        "give a shorter destination.");
    return false;
  }
  if (!tail.ok()) {
    ExplainInAnswerFile("The destination holds a character the copy command cannot take "
                        "(\" < > | * ? or a control character).");
    return false;
  }
  // The copy arrives only in a directory, under its own name, which is what the check after
  // it looks for. Given a name that is no directory, the interpreter would make a file of
  // that name, or replace one (the order, files.lst, DIRLIST. mistyped for a floppy), and the
  // copy would still not arrive. A drive or directory that is not there is the interpreter's
  // to report: nothing is written then.
  const dos::HostName target = dos::ResolveDosName(destination);
  if (!target.is_directory && target.missing != 3) {
    ExplainInAnswerFile("The destination is not a directory: nothing was copied, no file "
                        "was made or replaced.");
    return false;
  }
  const dos::ProgramRun run = dos::RunProgram(kInterpreter, tail.text);
  if (!run.started) ExplainInAnswerFile(run.reason);
  return run.exit_code == 0;
}

void CopyEntry(const OrderEntry& entry, std::size_t& index) {
  const Source source = SourceOf(entry);
  if (!source.may_exist || !dos::FileExists(source.path)) {
    LogNotFound(source.path);
    return;
  }
  console::Clear();
  InColor(14);
  console::WriteLine(dos::Join(entry.name, " located."));
  console::LineEnd();
  console::Pause(500);
  Always(15);
  console::WriteLine("Now attempting to copy to disk.");
  console::Pause(500);

  const bool copied = RunCopy(source.path);
  console::Clear();
  copy_ok = copied && dos::FileExists(dos::Join(destination, "\\", entry.name));
  if (copy_ok) {
    InColor(130);
    console::WriteLine("Copied to disk!");
    console::Pause(500);
    console::LineEnd();
    console::Clear();
    customer_list::WriteFileLine(customer_list_file, entry.name, DirectoryText(entry),
                                 disk_number);
  } else {
    --index;  // the same entry again, on the floppy asked for next
  }
}

}  // namespace

RunEnd CopyOrder(const OrderTable& order) {
  customer_list_file.Assign(customer_list::kFileName);
  customer_list_file.Rewrite();
  customer_list::WriteHeading(customer_list_file);
  disk_number = 0;
  Always(15);
  copy_ok = true;

  for (std::size_t i = 1; i <= order.count(); ++i) {
    const OrderEntry& entry = order.At(i);
    const bool marker = IsDiskMarker(entry.name);
    if (!copy_ok || marker) {
      if (!AskForFloppy()) return RunEnd::kQuit;
    }
    if (!marker) CopyEntry(entry, i);
  }

  console::Clear();
  Always(15);
  console::WriteLine("Kopa-Lo  by  Arlo  Kesterman finished..");
  console::SetWindow(1, 1, 80, 25);
  console::GoTo(1, 1);
  dos::CursorOn();
  Always(15);
  console::SetBackground(0);
  customer_list::WriteClosing(customer_list_file);
  return RunEnd::kFinished;
}

}  // namespace copier
