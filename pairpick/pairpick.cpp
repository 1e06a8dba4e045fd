// pairpick NAMES LOOKUP OUTPUT
//
// For every line of NAMES: writes that line to OUTPUT, then the line that follows each line
// of LOOKUP equal to it, a to z taken as capitals. NAMES is read first; LOOKUP is then read
// once, from its start to its end, for all the names together, so it may be a pipe.
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "files/run_context.hpp"
#include "files/text_file.hpp"
#include "names/dos_names.hpp"
#include "names/one_file.hpp"
#include "partner_table.hpp"
#include "run/dos_system.hpp"
#include "run/run_error.hpp"
#include "run/stop.hpp"

namespace {

constexpr std::string_view kUsage =
    "Usage: pairpick NAMES LOOKUP OUTPUT\n"
    "Writes each line of NAMES to OUTPUT, followed by the line after each line of LOOKUP\n"
    "that equals it with the letters a to z taken as capitals (no other letters are folded).\n"
    "NAMES left out or \"\" is standard input, OUTPUT left out or \"\" standard output.\n"
    "See pairpick(1).\n";

// One run: the three files and the names with the partners they need kept.
struct Run {
  files::RunContext context;         // before the files, which read through it
  console::Console screen{context};  // the Ctrl-Break echo; typed names, shown output
  files::TextFile names_file;
  files::TextFile lookup_file;
  files::TextFile output_file;
  pairpick::PartnerTable table;
};

// The first name's partners go straight to the output, as they are found: a run that stops
// while the lookup file is read has written them, as one that looked the names up one after
// another would have. They are kept only when a later name needs them again.
void TakePartner(Run& run, std::size_t key, std::string_view partner) {
  pairpick::PartnerTable& table = run.table;
  const std::size_t first_key = table.KeyOf(0);
  if (key == first_key) run.output_file.WriteLine(partner);
  if (key != first_key || table.Uses(key) > 1) table.AddPartner(key, partner);
}

// Every line equal to a name, a to z taken as capitals, is followed by its partner. The partner is
// read even at the end of the file (an empty line then), and it is never compared with the
// name it belongs to: the search for that name goes on after it. It is compared with every
// other name, so at most one name waits for its partner at any line.
void GatherPartners(Run& run) {
  std::size_t waiting = pairpick::PartnerTable::kNone;
  files::ForEachLine(run.lookup_file, [&run, &waiting](std::string_view line) {
    const std::size_t taken_by = waiting;
    if (taken_by != pairpick::PartnerTable::kNone) TakePartner(run, taken_by, line);
    const std::size_t key = run.table.Find(line);
    waiting = key != taken_by ? key : pairpick::PartnerTable::kNone;
    return true;
  });
  if (waiting != pairpick::PartnerTable::kNone) TakePartner(run, waiting, {});
}

void WriteName(Run& run, std::size_t i) {
  run.output_file.WriteLine(run.table.Name(i));
  run.table.ForEachPartner(
      run.table.KeyOf(i), [&run](std::string_view partner) { run.output_file.WriteLine(partner); });
}

// An OUTPUT that is one of the inputs would be emptied before that input is read to its
// end: the names would be lost, or the lookup searched as it is being replaced. Stopped as a
// file that may not be written, before anything is, so that both stay as they were.
void RefuseOutputThatIsAnInput(Run& run, const run::Arguments& args) {
  const std::string_view output = args.ParamStr(3);
  const char* input = names::OneFile(run.context.names, args.ParamStr(1), output)   ? "NAMES"
                      : names::OneFile(run.context.names, args.ParamStr(2), output) ? "LOOKUP"
                                                                                    : nullptr;
  if (input == nullptr) return;
  const std::string host_path =
      output.empty() ? std::string() : names::ResolveDosName(run.context.names, output).path;
  const std::string reason = std::string("OUTPUT is the same file as ") + input +
                             ": writing it would destroy what is still to be read";
  run::RunErrorStop(run::error::kAccessDenied, {"create", output, host_path, reason});
}

}  // namespace

int main(int argc, char** argv) {
  const run::Arguments args = run::StartProgram(argc, argv, kUsage);
  Run run;
  files::TextFile& names_file = run.names_file;
  files::TextFile& lookup_file = run.lookup_file;
  files::TextFile& output_file = run.output_file;
  pairpick::PartnerTable& table = run.table;
  names_file.Assign(run.context, args.ParamStr(1));
  lookup_file.Assign(run.context, args.ParamStr(2));
  output_file.Assign(run.context, args.ParamStr(3));

  names_file.Reset();
  RefuseOutputThatIsAnInput(run, args);
  // Of use only whole: the old one stays until this one is complete.
  output_file.Rewrite({.whole = true});
  files::ForEachLine(names_file, [&table](std::string_view name) {
    table.AddName(name);
    return true;
  });
  // An empty names file never opens the lookup file; otherwise the first name is written
  // before it is opened, so a lookup file that cannot be read stops the run after it.
  if (table.name_count() > 0) {
    output_file.WriteLine(table.Name(0));
    lookup_file.Reset();
    GatherPartners(run);
    for (std::size_t i = 1; i < table.name_count(); ++i) WriteName(run, i);
  }
  names_file.Close();
  if (lookup_file.is_open()) lookup_file.Close();
  output_file.Close();
  run::EndProgram(0);
}
